// The touch controls of a first-person player (the InputController of the
// match): the look by dragging any finger that did not start on the joystick or
// the second fire button, the joystick, the fire, reload, weapon, grenade,
// crouch, stand and jump buttons, and automatic fire. It is the player's
// PlayerInput: every frame it hands over what the fingers and buttons asked.
// Look fingers are tracked by finger id 0 to 4; per axis the finger that moved
// most this frame wins (fingers are not added); the camera pitch stays in
// -50..30 degrees (positive looks down).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "combat/AutoFire.h"
#include "platform/input/PlayerInput.h"
#include "platform/ui/PointerInput.h"
#include "platform/ui/RectTransform.h"

namespace sf {

class TouchControls : public PlayerInput {
public:
    static constexpr int kLookFingers = 5;
    static constexpr float kTouchFactor = 0.35f;
    static constexpr float kMouseFactor = 6.0f;
    static constexpr float kPitchMin = -50;
    static constexpr float kPitchMax = 30;

    // Screen areas (pixels, y up) in which a new finger does not become a look finger.
    UiRect joystick;
    UiRect BtnFire2;
    float localSensitiviry = 1;

    // One frame of fingers: look and the turn speed; then automatic fire.
    void UpdateTouches(const std::vector<Touch>& touches);
    // The desktop's mouse look: while the left button is held (and the press did
    // not land on the joystick or the second fire button) the mouse turns the view.
    void UpdateMouse(bool isLeftHeld, bool didLeftGoDown, Vector2 mouseAxes, bool isOnStickOrFire2);
    AutoFire::Action UpdateAutoFire(float deltaTime, const AutoFire::Probe& probe);

    // The body's turn speed for this frame's yaw, degrees per second; 0 for a
    // frame time of 0 or less, so a stalled frame never turns into infinity.
    static float TurnSpeed(float yawDegrees, float deltaTime);

    // ---- Button and joystick handlers
    void HandleJoystick(Vector2 value);
    void EndMoveJoyStick(std::int32_t state);
    void OnClickFire() { isFireButtonHeld = true; }
    void OnReleaseFire() { isFireButtonHeld = false; }
    void OnClickReload() { pending.isReloadPressed = true; }
    void OnClickUseWeapon(std::int32_t type);
    void OnClickUseGrenade() { pending.isGrenadePressed = true; }
    void OnClickChangeMoveDownState();
    void OnClickChangeMoveUpState();
    void OnClickJumpUp() { pending.isJumpPressed = true; }
    void OnClickZoom() { pending.isZoomPressed = true; }
    // Each spawn: standing, rifle in hand, trigger free, pitch level.
    void ResetMoveState();
    void SetIsAutoShot(bool isOn);

    PlayerInputFrame ReadFrame() override;

    // What the HUD shows.
    bool IsCrouchButtonShown() const { return !isCrouched; }
    std::int32_t SelectedWeaponSlot() const { return selectedSlot; }
    bool IsCrosshairRed() const { return autoFire.isAutoFire(); }
    float Pitch() const { return pitch; }
    const AutoFire& AutoFireState() const { return autoFire; }
    bool IsLookFinger(int fingerId) const;

private:
    void ApplyLook(float rotateByX, float rotateByY);

    std::array<bool, kLookFingers> fingerActives{};
    PlayerInputFrame pending;
    Vector2 moveJoystick;
    bool isFireButtonHeld = false;
    bool isCrouched = false;
    std::int32_t selectedSlot = 1;
    float pitch = 0;
    AutoFire autoFire;
};

}  // namespace sf
