// A marker scenes carry on step objects; it has no behaviour of its own.
#pragma once

#include "platform/engine/Component.h"

namespace sf {

class MoveStep : public Component {};

}  // namespace sf
