/*
 * Gathers touches, mouse movement and button presses into one pending input frame until ReadFrame
 * hands it over. Look input from fingers or mouse goes through ApplyLook, which keeps the pitch in
 * range. One-time presses live in the pending frame and are cleared once read, while stick, crouch
 * and trigger states persist between frames.
 */
#include "combat/TouchControls.h"

#include <algorithm>
#include <cmath>

namespace sf {

namespace {

bool IsTracked(int fingerId) { return fingerId >= 0 && fingerId < TouchControls::kLookFingers; }

}  // namespace

bool TouchControls::IsLookFinger(int fingerId) const {
    return IsTracked(fingerId) && fingerActives[static_cast<std::size_t>(fingerId)];
}

void TouchControls::UpdateTouches(const std::vector<Touch>& touches) {
    // With no touches left every flag is dropped, so a finger whose end was never reported cannot
    // stay a look finger.
    if (touches.empty()) {
        fingerActives.fill(false);
        return;
    }
    float rotateByX = 0, rotateByY = 0;
    bool touchFound = false;
    for (const Touch& touch : touches) {
        if (IsLookFinger(touch.fingerId)) {
            if (touch.phase == TouchPhase::Moved) {
                touchFound = true;
                const float x = localSensitiviry * touch.deltaPosition.x * kTouchFactor;
                const float y = localSensitiviry * touch.deltaPosition.y * -kTouchFactor;
                // The larger movement wins on each axis separately: at sensitivity 1, drags of 4
                // and -10 pixels give 1.4 and -3.5, and -3.5 is used.
                if (std::fabs(x) > std::fabs(rotateByX)) rotateByX = x;
                if (std::fabs(y) > std::fabs(rotateByY)) rotateByY = y;
            } else if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) {
                fingerActives[static_cast<std::size_t>(touch.fingerId)] = false;
            }
        } else if (touch.phase == TouchPhase::Began && IsTracked(touch.fingerId) &&
                   !joystick.Contains(touch.position) && !BtnFire2.Contains(touch.position)) {
            // It turns the view from its next movement on.
            fingerActives[static_cast<std::size_t>(touch.fingerId)] = true;
        }
    }
    if (touchFound) ApplyLook(rotateByX, rotateByY);
}

void TouchControls::UpdateMouse(bool isLeftHeld, bool didLeftGoDown, Vector2 mouseAxes, bool isOnStickOrFire2) {
    // The frame of the press is skipped too, so the view turns only from the next held frame.
    if (isOnStickOrFire2 || didLeftGoDown || !isLeftHeld) return;
    ApplyLook(mouseAxes.x * kMouseFactor * localSensitiviry, mouseAxes.y * -kMouseFactor * localSensitiviry);
}

void TouchControls::ApplyLook(float rotateByX, float rotateByY) {
    if (!std::isfinite(rotateByX) || !std::isfinite(rotateByY)) return;
    // Only the part of the turn that fits the range is passed on: at pitch 28 a turn of 5 stops at
    // 30 and look.y changes by -2.
    const float newPitch = std::clamp(pitch + rotateByY, kPitchMin, kPitchMax);
    pending.look.x += rotateByX;
    // The player's look is pitch up positive; ours is positive down.
    pending.look.y -= newPitch - pitch;
    pitch = newPitch;
}

AutoFire::Action TouchControls::UpdateAutoFire(float deltaTime, const AutoFire::Probe& probe) {
    return autoFire.Update(deltaTime, probe);
}

float TouchControls::TurnSpeed(float yawDegrees, float deltaTime) {
    // The negated test also catches a frame time that is not a number.
    if (!(deltaTime > 0) || !std::isfinite(yawDegrees)) return 0;
    return yawDegrees / deltaTime;
}

void TouchControls::HandleJoystick(Vector2 value) {
    // Clamping would let a NaN through, so a non-finite axis counts as centred.
    moveJoystick = {std::isfinite(value.x) ? std::clamp(value.x, -1.0f, 1.0f) : 0.0f,
                    std::isfinite(value.y) ? std::clamp(value.y, -1.0f, 1.0f) : 0.0f};
}

void TouchControls::EndMoveJoyStick(std::int32_t) { moveJoystick = {}; }

void TouchControls::OnClickUseWeapon(std::int32_t type) {
    // Any slot number reaches the player, but only 1 to 4 change the shown selection and automatic
    // fire.
    pending.switchSlot = type;
    if (type < 1 || type > 4) return;
    selectedSlot = type;
    autoFire.SetWeaponSlot(type);
}

void TouchControls::OnClickChangeMoveDownState() { isCrouched = true; }
void TouchControls::OnClickChangeMoveUpState() { isCrouched = false; }

void TouchControls::ResetMoveState() {
    isCrouched = false;
    selectedSlot = 1;
    isFireButtonHeld = false;
    pitch = 0;
    fingerActives.fill(false);
    moveJoystick = {};
    pending = {};
    autoFire.Reset();
}

void TouchControls::SetIsAutoShot(bool isOn) { autoFire.SetEnabled(isOn); }

PlayerInputFrame TouchControls::ReadFrame() {
    PlayerInputFrame frame = pending;
    // Clearing here makes each press and look movement count once.
    pending = {};
    frame.move = moveJoystick;
    frame.isFireHeld = isFireButtonHeld || autoFire.isAutoFire();
    frame.isCrouchHeld = isCrouched;
    return frame;
}

}  // namespace sf
