// The hit detector of a melee weapon: a component beside a box collider on a
// child of the weapon. While switched on, the first body or head collider it
// touches takes the weapon's damage, with blood drawn at effBloodPos, and the
// detector switches itself off, so a swing never hits twice.
//   MeleeAttack         online: "GetShot" (damage, playerId) to every device
//   MeleeAttackOffline  offline: GetHit(damage, 3) on the enemy at the root
#pragma once

#include <cstdint>

#include "platform/engine/Component.h"

namespace sf {

class Collider;
class Transform;

class MeleeAttack : public Component {
public:
    std::int32_t damage = 0;
    std::int32_t playerId = 0;  // the attacker
    Transform* effBloodPos = nullptr;

    MeleeAttack() : MeleeAttack(true) {}

    std::int32_t Damage() const { return damage; }
    void SetDamage(std::int32_t value) { damage = value; }
    std::int32_t PlayerId() const { return playerId; }
    void SetPlayerId(std::int32_t value) { playerId = value; }

    // Switches the detector and its collider on or off together.
    void SwitchOn(bool on);
    bool IsOn() const { return enabled() && isArmed; }

    void Awake() override;
    void OnTriggerEnter(GameObject& other) override;

protected:
    explicit MeleeAttack(bool isOnline) : isOnline(isOnline) {}

private:
    void DeliverOnline(GameObject& touched);
    void DeliverOffline(GameObject& touched);

    const bool isOnline;
    // Contacts of one step arrive one after another; the first hit disarms the rest.
    bool isArmed = false;
};

class MeleeAttackOffline : public MeleeAttack {
public:
    MeleeAttackOffline() : MeleeAttack(false) {}
};

}  // namespace sf
