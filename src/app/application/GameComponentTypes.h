// The component types the game's object files may hold: the platform's, then
// each game subsystem's, registered through the one function each provides.
#pragma once

#include "platform/content/ComponentRegistry.h"

namespace sf {

ComponentRegistry GameComponentTypes();

}  // namespace sf
