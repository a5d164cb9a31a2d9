/*
 * Turns the ground offset from camera to attacker into an arrow angle.
 */
#include "match/BloodDirection.h"

#include <cmath>

namespace sf {

float BloodDirectionAngle(Vector3 attacker, Vector3 camera, float cameraYawDegrees) {
    const float degrees = std::atan2(attacker.z - camera.z, attacker.x - camera.x) * 57.2957795f + cameraYawDegrees;
    if (!std::isfinite(degrees)) return 0;
    // fmod keeps the sign, so -90 stays -90 until a turn makes it 270.
    const float wrapped = std::fmod(degrees, 360.0f);
    return wrapped < 0 ? wrapped + 360.0f : wrapped;
}

}  // namespace sf
