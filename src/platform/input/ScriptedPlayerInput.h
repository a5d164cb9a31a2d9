// A PlayerInput that code drives: tests and bots hold the stick, aim and fire,
// and press the one-shot controls, which the next ReadFrame reports once.
// Look turns are one-shot too, so a turn is applied exactly once.
#pragma once

#include "platform/input/PlayerInput.h"

namespace sf {

class ScriptedPlayerInput : public PlayerInput {
public:
    // Out-of-range deflections are clamped to -1..1; non-finite ones count as 0.
    void SetMove(Vector2 move);
    void SetFireHeld(bool isHeld) { pending.isFireHeld = isHeld; }
    void SetCrouchHeld(bool isHeld) { pending.isCrouchHeld = isHeld; }
    // Adds to the turn of the next frame; non-finite turns are dropped.
    void Look(Vector2 degrees);
    void PressJump() { pending.isJumpPressed = true; }
    void PressReload() { pending.isReloadPressed = true; }
    void PressZoom() { pending.isZoomPressed = true; }
    void PressGrenade() { pending.isGrenadePressed = true; }
    void PressPause() { pending.isPausePressed = true; }
    void SelectSlot(std::int32_t slot) { pending.switchSlot = slot; }
    // Lets go of everything.
    void Release() { pending = {}; }

    PlayerInputFrame ReadFrame() override;

private:
    PlayerInputFrame pending;
};

}  // namespace sf
