/*
 * Start multiplies the speeds in place, so it must run just once: with a 0.02 s first frame, 50
 * becomes 1 degree per step.
 */
#include "effects/SpinningProp.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Transform.h"

namespace sf {

void SpinningProp::Start() {
    const float firstFrame = engine().time().deltaTime;
    rotation_x *= firstFrame;
    rotation_y *= firstFrame;
    rotation_z *= firstFrame;
}

void SpinningProp::FixedUpdate() { transform().Rotate({rotation_x, rotation_y, rotation_z}); }

}  // namespace sf
