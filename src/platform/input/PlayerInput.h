// What a first-person player is told to do in one frame, whoever drives it: the
// touch controls, the desktop client's keyboard and mouse, or a script or bot.
// The player reads one PlayerInputFrame per frame; presses are edges that the
// source reports once, held controls are reported every frame they are held.
#pragma once

#include <cstdint>

#include "base/Math.h"

namespace sf {

struct PlayerInputFrame {
    // Joystick deflection: x strafes right, y walks forward, each in -1..1.
    Vector2 move;
    // Degrees to turn this frame: x yaw (right positive), y pitch (up positive).
    Vector2 look;
    bool isFireHeld = false;
    bool isCrouchHeld = false;  // crouch while true, stand when it turns false
    bool isJumpPressed = false;
    bool isReloadPressed = false;
    bool isZoomPressed = false;
    bool isGrenadePressed = false;
    // The pause command (Escape on the desktop, the back key on a phone); a match
    // that cannot pause ignores it.
    bool isPausePressed = false;
    // The weapon slot asked for this frame (1 to 4), or kNoSlot.
    static constexpr std::int32_t kNoSlot = -1;
    std::int32_t switchSlot = kNoSlot;
};

class PlayerInput {
public:
    virtual ~PlayerInput() = default;
    // The commands of the current frame; presses are cleared by reading them.
    virtual PlayerInputFrame ReadFrame() = 0;
    // The player's look setting as a factor on the source's own turn rate (1 is the
    // default setting); sources whose turns are already scaled keep theirs.
    virtual void SetLookScale(float) {}
};

}  // namespace sf
