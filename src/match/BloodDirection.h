// Where the blood overlay's arrow points when the player is hit: the screen
// angle of the attacker seen from the camera, atan2 of the ground offset (z over
// x) in degrees plus the camera's yaw, brought into [0, 360).
#pragma once

#include "base/Math.h"

namespace sf {

float BloodDirectionAngle(Vector3 attacker, Vector3 camera, float cameraYawDegrees);

}  // namespace sf
