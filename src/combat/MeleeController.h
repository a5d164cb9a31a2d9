// The melee weapon of slot 3. Every press swings, with no cooldown: the hit
// detector (scripMeleeAttack) is switched on, the "Fire" clip and sound play,
// and 1 s later the swing's own timer switches the detector off again. It has
// no magazine and no reload.
//   MeleeController         online: tells the others "MeleeAttack" on each swing
//   MeleeOfflineController  offline: no message
#pragma once

#include "combat/MeleeAttack.h"
#include "combat/WeaponBehaviour.h"

namespace sf {

class MeleeController : public WeaponBehaviour {
public:
    static constexpr float kSwingSeconds = 1.0f;

    MeleeAttack* scripMeleeAttack = nullptr;

    explicit MeleeController(std::int32_t weaponId = 0, std::int32_t weaponType = 3)
        : MeleeController(weaponId, weaponType, true) {}

    void Fire() override;
    void DisableScriptMelee();

    void Start() override;

protected:
    MeleeController(std::int32_t weaponId, std::int32_t weaponType, bool isOnline)
        : WeaponBehaviour(weaponId, weaponType), isOnline(isOnline) {}

private:
    // Hands the detector the weapon's damage and (online) the owner's id.
    void SetUpDetector();

    const bool isOnline;
    bool isDetectorSetUp = false;
};

class MeleeOfflineController : public MeleeController {
public:
    explicit MeleeOfflineController(std::int32_t weaponId = 0, std::int32_t weaponType = 3)
        : MeleeController(weaponId, weaponType, false) {}
};

}  // namespace sf
