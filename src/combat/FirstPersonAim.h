// What a hand-held weapon needs from the first-person player holding it: where
// the player aims and a camera kick on each shot. FPSPlayerController provides
// it online; the offline player provides it offline.
#pragma once

#include "base/Math.h"

namespace sf {

// The parameters of one camera kick, as the weapons pass them.
struct CameraShake {
    float amount = 0;
    float speed = 0;
    float decay = 0;
    float minimum = 0;
};

class FirstPersonAim {
public:
    static constexpr float kAimDistance = 100.0f;

    virtual ~FirstPersonAim() = default;
    // Where a ray of 100 units from the camera along its forward axis meets a
    // collider on layers 9 or 10, else 100 units ahead of the camera.
    virtual Vector3 TargetPoint() const = 0;
    virtual void ShakeCameraOnShot(CameraShake shake) = 0;
};

}  // namespace sf
