// Automatic fire: every 0.045 s a probe looks along the crosshair as far as the
// weapon reaches (100, or 2 with the melee weapon) and holds the trigger while
// it rests on an enemy, an enemy head or a chicken; after pulling the trigger
// the next probe waits 0.15 s. The crosshair turns red while it holds.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace sf {

class AutoFire {
public:
    static constexpr float kProbeSeconds = 0.045f;
    static constexpr float kAfterPullSeconds = 0.15f;
    static constexpr float kWeaponDistance = 100;
    static constexpr float kMeleeDistance = 2;
    static constexpr std::int32_t kLayerMask = 1536;  // layers 9 and 10

    // The tag of what the crosshair ray hits within `distance`, or nothing.
    using Probe = std::function<std::optional<std::string>(float distance)>;

    enum class Action { None, Pull, Release };

    // Counts the probe timer down and probes when it is due.
    Action Update(float deltaTime, const Probe& probe);
    // Switching automatic fire off while it holds the trigger: Release.
    Action SetEnabled(bool isOn);
    // A spawn: trigger free, probe range 100.
    void Reset();
    // The weapon slot in hand sets the probe range.
    void SetWeaponSlot(std::int32_t slot) { weaponDistance = slot == 3 ? kMeleeDistance : kWeaponDistance; }

    bool isAutoShot() const { return isOn; }
    bool isAutoFire() const { return isHolding; }
    float WeaponDistance() const { return weaponDistance; }
    static bool IsTarget(const std::string& tag);

private:
    bool isOn = true;
    bool isHolding = false;
    float timeToCheckAutoFire = 0;
    float weaponDistance = kWeaponDistance;
};

}  // namespace sf
