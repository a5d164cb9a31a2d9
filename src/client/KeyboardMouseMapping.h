// The desktop key map of a match, fed with SDL events and applied to the
// registered PlayerInput once a frame:
//   W A S D      move (diagonals normalised)     mouse motion   look
//   left button  fire                            right button   zoom (held)
//   space        jump                            C              crouch / stand (toggle)
//   R            reload                          1-5            weapon: rifle, shotgun, melee, sniper,
//   grenade wheel        next / previous weapon
// Clicks over a widget belong to the widget, not to the trigger.
#pragma once

#include <SDL.h>

#include "platform/core/Math.h"

namespace sf {

class PlayerInput;

class KeyboardMouseMapping {
public:
    // Degrees of turn per pixel of mouse motion.
    float lookDegreesPerPixel = 0.15f;

    // `isOverWidget`: a mouse press landed on a widget, so it is not a shot.
    void HandleEvent(const SDL_Event& event, bool isOverWidget);
    // Sends this frame's movement and look to `player` (null: they are dropped).
    void Apply(PlayerInput* player);

    // Weapon slot order the number keys and the wheel walk through.
    static int SlotOfNumberKey(int number);
    static int NextSlot(int slot, int steps);
    Vector2 MoveDeflection() const;

private:
    bool isForward = false, isBack = false, isLeft = false, isRight = false;
    bool wasMoving = false;
    bool isCrouching = false;
    int currentSlot = 1;
    float yaw = 0, pitch = 0;
    // Commands waiting for Apply, so they reach the player on the frame's time.
    int pendingFire = 0;  // 1 press, -1 release
    int pendingZoom = 0;
    bool pendingJump = false, pendingCrouch = false, pendingReload = false;
    int pendingSlot = -1;
};

}  // namespace sf
