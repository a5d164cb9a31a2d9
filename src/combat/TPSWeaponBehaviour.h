// The purely visual weapons a remote body holds: the base does nothing, a gun
// plays its shot sound and the other-shot muzzle flash at its fire point, a
// melee weapon plays its swing sound. They deal no damage: the shooter's own
// device resolves every hit.
#pragma once

#include "platform/engine/Component.h"

namespace sf {

class AudioSource;
class GameObject;

class TPSWeaponBehaviour : public Component {
public:
    virtual void Fire() {}
    virtual void Reload() {}
    virtual void Equip() {}
    virtual void UnEquip() {}
};

class TPSGunController : public TPSWeaponBehaviour {
public:
    GameObject* fireEffect = nullptr;
    AudioSource* audi = nullptr;   // looked up on creation when not set
    Transform* firePos = nullptr;  // the muzzle; the weapon's own transform when not set

    void Awake() override;
    void Fire() override;
};

class TPSMeleeController : public TPSWeaponBehaviour {
public:
    AudioSource* audi = nullptr;

    void Awake() override;
    void Fire() override;
};

}  // namespace sf
