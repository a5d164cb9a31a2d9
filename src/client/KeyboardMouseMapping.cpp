#include "client/KeyboardMouseMapping.h"

#include <array>
#include <cmath>

#include "client/PlayerInput.h"

namespace sf {
namespace {

// The order the wheel cycles: rifle, shotgun, melee, sniper rifle, grenade.
constexpr std::array<int, 5> kSlotCycle{1, 2, 3, 4, 0};

}  // namespace

int KeyboardMouseMapping::SlotOfNumberKey(int number) {
    return number >= 1 && number <= 5 ? kSlotCycle[number - 1] : -1;
}

int KeyboardMouseMapping::NextSlot(int slot, int steps) {
    int at = 0;
    for (int i = 0; i < 5; ++i) {
        if (kSlotCycle[i] == slot) at = i;
    }
    return kSlotCycle[((at + steps) % 5 + 5) % 5];
}

Vector2 KeyboardMouseMapping::MoveDeflection() const {
    Vector2 deflection{static_cast<float>(isRight) - static_cast<float>(isLeft),
                       static_cast<float>(isForward) - static_cast<float>(isBack)};
    const float length = std::sqrt(deflection.x * deflection.x + deflection.y * deflection.y);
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
            if (!isDown || event.key.repeat) break;
            if (key == SDLK_SPACE) pendingJump = true;
            if (key == SDLK_c) pendingCrouch = true;
            if (key == SDLK_r) pendingReload = true;
            if (key >= SDLK_1 && key <= SDLK_5) pendingSlot = SlotOfNumberKey(static_cast<int>(key - SDLK_0));
            break;
        }
        case SDL_MOUSEMOTION:
            yaw += static_cast<float>(event.motion.xrel) * lookDegreesPerPixel;
            pitch += static_cast<float>(event.motion.yrel) * lookDegreesPerPixel;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool isDown = event.type == SDL_MOUSEBUTTONDOWN;
            if (event.button.button == SDL_BUTTON_LEFT && !(isDown && isOverWidget))
                pendingFire = isDown ? 1 : -1;
            if (event.button.button == SDL_BUTTON_RIGHT) pendingZoom = isDown ? 1 : -1;
            break;
        }
        case SDL_MOUSEWHEEL:
            if (event.wheel.y != 0) {
                const int base = pendingSlot >= 0 ? pendingSlot : currentSlot;
                pendingSlot = NextSlot(base, event.wheel.y > 0 ? -1 : 1);
            }
            break;
        default:
            break;
    }
}

void KeyboardMouseMapping::Apply(PlayerInput* player) {
    const Vector2 deflection = MoveDeflection();
    const bool isMoving = deflection.x != 0 || deflection.y != 0;
    if (player) {
        if (isMoving) player->Move(deflection);
        if (!isMoving && wasMoving) player->EndMove();
        if (yaw != 0 || pitch != 0) player->Look(yaw, pitch);
        if (pendingFire != 0) player->Fire(pendingFire > 0);
        if (pendingZoom != 0) player->Zoom(pendingZoom > 0);
        if (pendingJump) player->Jump();
        if (pendingCrouch) {
            isCrouching = !isCrouching;
            player->Crouch(isCrouching);
        }
        if (pendingReload) player->Reload();
        if (pendingSlot >= 0) {
            currentSlot = pendingSlot;
            player->SelectWeapon(pendingSlot);
        }
    }
    wasMoving = isMoving && player;
    yaw = pitch = 0;
    pendingFire = pendingZoom = 0;
    pendingJump = pendingCrouch = pendingReload = false;
    pendingSlot = -1;
}

}  // namespace sf
