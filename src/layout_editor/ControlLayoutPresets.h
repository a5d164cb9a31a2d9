// The editor's side of the stored control layout: which copy in the editor stands
// for which match control, the right-handed preset (also the reset layout) and
// the left-handed one, and how the copies' positions become a layout to store
// (whole numbers, halves to even; every anchor taken from the side of fire2).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "match/ControlLayoutPlacement.h"

namespace sf {

// The editor's copies in layout order, named after the editor's fields ("fire2", "joystick", ...).
const std::vector<ControlWidget>& EditorControlWidgets();

const ControlLayout& RightHandedLayout();
const ControlLayout& LeftHandedLayout();

// A coordinate as stored: the nearest whole number, halves to the even neighbour.
std::int32_t RoundLayoutCoordinate(float value);

// The layout the copies show now. When fire2 sits on the right corner (left-handed),
// fire2, joystick, hpBar, chatBtn, chatBox and userCoin get anchor 2 and the other
// eight anchor 1; otherwise the reverse. Missing copies keep `fallback`'s placement.
ControlLayout LayoutFromWidgets(const std::function<RectTransform*(const std::string& objectName)>& find,
                                const ControlLayout& fallback);

}  // namespace sf
