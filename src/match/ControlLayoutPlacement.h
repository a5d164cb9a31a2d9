// Places the on-screen match controls from a stored control layout: anchor 1
// pins a control's anchors to the left corner of its edge, any other value to
// the right corner; bottom-row controls use the bottom corners, top-row ones
// the top corners; then the control's pivot sits at the stored (x, y) from that
// corner. The hp bar is mirrored (x scale -1) when anchored right. The match
// screens and the control layout editor share this one routine.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "session/GameMaster.h"

namespace sf {

class RectTransform;

struct ControlWidget {
    MatchControl control;
    std::string objectName;  // the widget in the match HUD
};

// The widgets of the online HUD, in layout order; the stand button shares the
// crouch button's place and both cooldown backgrounds share their button's.
const std::vector<ControlWidget>& OnlineControlWidgets();
// The offline HUD's: the bottom row and the hp bar.
const std::vector<ControlWidget>& OfflineControlWidgets();

bool IsTopRowControl(MatchControl control);

// Places one control.
void PlaceControl(RectTransform& widget, MatchControl control, const ControlPlacement& placement);

// Places every widget that `find` knows (absent ones are skipped); returns how many were placed.
int ApplyControlLayout(const ControlLayout& layout, const std::vector<ControlWidget>& widgets,
                       const std::function<RectTransform*(const std::string& objectName)>& find);

}  // namespace sf
