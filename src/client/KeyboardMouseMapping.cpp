/*
 * Turns SDL events into two kinds of state. Movement keys, the trigger, the crouch toggle and the
 * current slot last until another event changes them; presses, slot switches and look motion
 * gather in pending. ReadFrame joins both into one frame and empties pending, while DropUnread,
 * run before a frame's events, discards what nobody read and hands the read flag on to isDriving.
 */
#include "client/KeyboardMouseMapping.h"

#include <cmath>

namespace sf {

int KeyboardMouseMapping::SlotOfNumberKey(int number) {
    return number >= 1 && number <= 4 ? number : PlayerInputFrame::kNoSlot;
}

int KeyboardMouseMapping::NextSlot(int slot, int steps) {
    // A slot outside 1 to 4 counts as 1. C++ keeps the sign of a remainder, hence the + 4 below:
    // slot 1 with steps -1 gives -1 % 4 = -1, then 3, so slot 4.
    const int at = (slot >= 1 && slot <= 4 ? slot : 1) - 1;
    return ((at + steps) % 4 + 4) % 4 + 1;
}

Vector2 KeyboardMouseMapping::MoveDeflection() const {
    Vector2 deflection{static_cast<float>(isRight) - static_cast<float>(isLeft),
                       static_cast<float>(isForward) - static_cast<float>(isBack)};
    const float length = std::sqrt(deflection.x * deflection.x + deflection.y * deflection.y);
    // W and D together give (1, 1), length 1.41, scaled to about (0.71, 0.71); zero length skips
    // the division.
    return length > 1 ? deflection * (1 / length) : deflection;
}

void KeyboardMouseMapping::HandleEvent(const SDL_Event& event, bool isOverWidget) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool isDown = event.type == SDL_KEYDOWN;
            const SDL_Keycode key = event.key.keysym.sym;
            if (key == SDLK_w) isForward = isDown;
            if (key == SDLK_s) isBack = isDown;
            if (key == SDLK_a) isLeft = isDown;
            if (key == SDLK_d) isRight = isDown;
            // Below here only a fresh press counts, so the repeats sent while C is held do not
            // keep flipping the crouch.
            if (!isDown || event.key.repeat) break;
            if (key == SDLK_SPACE) pending.isJumpPressed = true;
            if (key == SDLK_c) isCrouching = !isCrouching;
            if (key == SDLK_r) pending.isReloadPressed = true;
            if (key == SDLK_g || key == SDLK_5) pending.isGrenadePressed = true;
            if (key == SDLK_ESCAPE) pending.isPausePressed = true;
            if (key >= SDLK_1 && key <= SDLK_4) {
                currentSlot = SlotOfNumberKey(static_cast<int>(key - SDLK_0));
                pending.switchSlot = currentSlot;
            }
            break;
        }
        case SDL_MOUSEMOTION:
            // SDL's y grows downwards; looking up is a positive pitch.
            pending.look.x += static_cast<float>(event.motion.xrel) * lookDegreesPerPixel;
            pending.look.y -= static_cast<float>(event.motion.yrel) * lookDegreesPerPixel;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool isDown = event.type == SDL_MOUSEBUTTONDOWN;
            // A release counts even over a widget, or a shot begun in the view would go on after
            // the button is up.
            if (event.button.button == SDL_BUTTON_LEFT && !(isDown && isOverWidget)) isFireHeld = isDown;
            if (event.button.button == SDL_BUTTON_RIGHT && isDown) pending.isZoomPressed = true;
            break;
        }
        case SDL_MOUSEWHEEL:
            if (event.wheel.y != 0) {
                currentSlot = NextSlot(currentSlot, event.wheel.y > 0 ? -1 : 1);
                pending.switchSlot = currentSlot;
            }
            break;
        default:
            break;
    }
}

void KeyboardMouseMapping::ClearPresses() { pending = PlayerInputFrame{}; }

PlayerInputFrame KeyboardMouseMapping::ReadFrame() {
    PlayerInputFrame frame = pending;
    frame.move = MoveDeflection();
    frame.isFireHeld = isFireHeld;
    frame.isCrouchHeld = isCrouching;
    ClearPresses();
    wasRead = true;
    return frame;
}

void KeyboardMouseMapping::DropUnread() {
    ClearPresses();
    wasReadLastFrame = wasRead;
    wasRead = false;
}

}  // namespace sf
