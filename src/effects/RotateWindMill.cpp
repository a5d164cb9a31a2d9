/*
 * Turns by speed times frame duration: 20 over 0.05 s is 1 degree.
 */
#include "effects/RotateWindMill.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Transform.h"

namespace sf {

void RotateWindMill::Update() { transform().Rotate({0, 0, speed * engine().time().deltaTime}); }

}  // namespace sf
