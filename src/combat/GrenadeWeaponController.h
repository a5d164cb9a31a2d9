// The grenade weapon of slot 0. The player's grenade command brings it up and
// calls Fire() 0.5 s after the press; Fire() shows the grenade in the hand and
// plays the throw, and DoThrowGrenade() 1.2 s later releases a grenadeTemplate
// at throwPos along its forward axis at 12 units per second. No magazine, no reload.
//   GrenadeWeaponController         online: the grenade carries the owner's id and
//                                   the others are told "DoThrowGrenade"
//   GrenadeWeaponOfflineController  offline: damage only, no message
#pragma once

#include <string>

#include "combat/WeaponBehaviour.h"

namespace sf {

class GameObject;

class GrenadeWeaponController : public WeaponBehaviour {
public:
    static constexpr float kReleaseSeconds = 1.2f;
    static constexpr float kThrowSpeed = 12.0f;

    std::string grenadeTemplate;  // resource path of the grenade to throw
    Transform* throwPos = nullptr;
    GameObject* meshGrenade = nullptr;

    explicit GrenadeWeaponController(std::int32_t weaponId = 0, std::int32_t weaponType = 0)
        : GrenadeWeaponController(weaponId, weaponType, true) {}

    void Fire() override;
    void DoThrowGrenade();

protected:
    GrenadeWeaponController(std::int32_t weaponId, std::int32_t weaponType, bool isOnline)
        : WeaponBehaviour(weaponId, weaponType), isOnline(isOnline) {}

private:
    const bool isOnline;
};

class GrenadeWeaponOfflineController : public GrenadeWeaponController {
public:
    explicit GrenadeWeaponOfflineController(std::int32_t weaponId = 0, std::int32_t weaponType = 0)
        : GrenadeWeaponController(weaponId, weaponType, false) {}
};

}  // namespace sf
