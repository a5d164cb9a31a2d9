// Marks a widget whose children draw only inside its rectangle, as laid out
// (a turn of the widget itself is not followed): the minimap's window onto a
// map picture larger than itself.
#pragma once

#include "platform/engine/Component.h"

namespace sf {

class RectMask : public Component {};

}  // namespace sf
