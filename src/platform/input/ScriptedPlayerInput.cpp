/*
 * Collects scripted commands in one pending frame, which ReadFrame copies out before clearing its
 * one-shot parts.
 */
#include "platform/input/ScriptedPlayerInput.h"

#include <algorithm>
#include <cmath>

namespace sf {
namespace {

// std::clamp would let NaN through, so non-finite values are caught first; infinity therefore
// gives 0, not 1.
float Deflection(float value) { return std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f; }

}  // namespace

void ScriptedPlayerInput::SetMove(Vector2 move) { pending.move = {Deflection(move.x), Deflection(move.y)}; }

void ScriptedPlayerInput::Look(Vector2 degrees) {
    if (!std::isfinite(degrees.x) || !std::isfinite(degrees.y)) return;
    pending.look = pending.look + degrees;
}

PlayerInputFrame ScriptedPlayerInput::ReadFrame() {
    // Move, fire and crouch are left out of the reset and repeat until changed.
    const PlayerInputFrame frame = pending;
    pending.look = {};
    pending.isJumpPressed = false;
    pending.isReloadPressed = false;
    pending.isZoomPressed = false;
    pending.isGrenadePressed = false;
    pending.isPausePressed = false;
    pending.switchSlot = PlayerInputFrame::kNoSlot;
    return frame;
}

}  // namespace sf
