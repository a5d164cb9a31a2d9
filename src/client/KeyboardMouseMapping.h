// The desktop key map of a match, as the player's PlayerInput: SDL events go
// in as they come, and the first-person player reads one frame of commands:
//   W A S D      move (diagonals normalised)     mouse motion   look
//   left button  fire (held)                     right button   zoom (toggles the scope)
//   space        jump                            C              crouch / stand (toggle)
//   R            reload                          1-4            rifle, shotgun, melee, sniper rifle
//   G or 5       throw a grenade                 wheel          next / previous weapon
// A press on a widget belongs to the widget, not to the trigger. Presses and
// looks nobody read by the next frame are dropped, so a key pressed in a menu
// never fires later in a match. While a player reads it, the window captures
// the mouse for looking; Escape frees the pointer, a click captures it again.
#pragma once

#include <SDL.h>

#include "platform/input/PlayerInput.h"

namespace sf {

class KeyboardMouseMapping : public PlayerInput {
public:
    // Degrees of turn per pixel of mouse motion at the default look setting.
    static constexpr float kLookDegreesPerPixel = 0.15f;
    float lookDegreesPerPixel = kLookDegreesPerPixel;

    void SetLookScale(float scale) override { lookDegreesPerPixel = kLookDegreesPerPixel * scale; }

    // `isOverWidget`: a mouse press landed on a widget, so it is not a shot.
    void HandleEvent(const SDL_Event& event, bool isOverWidget);
    PlayerInputFrame ReadFrame() override;
    // Called at the start of each frame, before its events.
    void DropUnread();
    // A player read the commands during the last frame: a body is being driven.
    bool isDriving() const { return wasReadLastFrame; }

    // The slot a number key asks for (1 to 4), or kNoSlot.
    static int SlotOfNumberKey(int number);
    // The weapon `steps` away from `slot` in the order rifle, shotgun, melee, sniper rifle.
    static int NextSlot(int slot, int steps);

private:
    Vector2 MoveDeflection() const;
    void ClearPresses();

    bool isForward = false, isBack = false, isLeft = false, isRight = false;
    bool isFireHeld = false;
    bool isCrouching = false;
    int currentSlot = 1;
    PlayerInputFrame pending;
    bool wasRead = false;
    bool wasReadLastFrame = false;
};

}  // namespace sf
