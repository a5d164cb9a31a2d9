/*
 * Turns a countdown and a probe result into trigger changes. Update answers Pull or Release only
 * when the target state flips, so after a Pull the caller keeps firing through None until a
 * Release comes.
 */
#include "combat/AutoFire.h"

namespace sf {

bool AutoFire::IsTarget(const std::string& tag) { return tag == "Enemy" || tag == "EnemyHead" || tag == "Chicken"; }

AutoFire::Action AutoFire::Update(float deltaTime, const Probe& probe) {
    if (!isOn) return Action::None;
    timeToCheckAutoFire -= deltaTime;
    if (timeToCheckAutoFire > 0) return Action::None;
    timeToCheckAutoFire = kProbeSeconds;
    // A missing probe counts as no target, so a held trigger is released.
    const std::optional<std::string> tag = probe ? probe(weaponDistance) : std::nullopt;
    const bool isOnTarget = tag && IsTarget(*tag);
    if (isOnTarget && !isHolding) {
        isHolding = true;
        timeToCheckAutoFire = kAfterPullSeconds;
        return Action::Pull;
    }
    if (!isOnTarget && isHolding) {
        isHolding = false;
        return Action::Release;
    }
    return Action::None;
}

AutoFire::Action AutoFire::SetEnabled(bool isEnabled) {
    // Must be worked out before the two flags below are overwritten.
    const bool wasHolding = isOn && !isEnabled && isHolding;
    isOn = isEnabled;
    if (!isEnabled) isHolding = false;
    return wasHolding ? Action::Release : Action::None;
}

void AutoFire::Reset() {
    isHolding = false;
    // Zero makes the next Update probe at once if automatic fire is on; Reset leaves isOn alone.
    timeToCheckAutoFire = 0;
    weaponDistance = kWeaponDistance;
}

}  // namespace sf
