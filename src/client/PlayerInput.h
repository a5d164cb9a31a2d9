// The commands the local first-person player takes from a keyboard and mouse,
// in the terms of the on-screen controls: a movement stick deflection, a look
// turn in degrees, the fire trigger, jump, crouch or stand, reload, a weapon
// slot (0 grenade, 1 rifle, 2 shotgun, 3 melee, 4 sniper rifle) and the zoom.
// A match registers its implementation with Services::Set<PlayerInput> while
// its local body lives; with none registered the keys drive nothing.
#pragma once

#include "platform/core/Math.h"

namespace sf {

class PlayerInput {
public:
    virtual ~PlayerInput() = default;
    // Each axis in -1..1, never longer than 1; (0, 0) when the keys are released.
    virtual void Move(Vector2 deflection) = 0;
    virtual void EndMove() = 0;
    // Degrees this frame: yaw to the right, pitch downwards.
    virtual void Look(float yawDegrees, float pitchDegrees) = 0;
    virtual void Fire(bool isPressed) = 0;
    virtual void Jump() = 0;
    virtual void Crouch(bool isCrouching) = 0;
    virtual void Reload() = 0;
    virtual void SelectWeapon(int slot) = 0;
    virtual void Zoom(bool isZoomed) = 0;
};

}  // namespace sf
