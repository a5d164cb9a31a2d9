// A zombie's hand: while armed, a touch on the collider tagged "Player" hurts
// the offline player once per arming with the hand's damage and enemy id, from
// the position of the zombie's root. The armed hand looks for the player's
// collider within its sphere every frame, as well as taking trigger contacts. Disarmed, it takes no contacts
// (its object is deactivated, so the trigger leaves the physics world too).
#pragma once

#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/ObjectRef.h"

namespace sf {

class FPSPlayerOfflineController;

class EnemyAttack : public Component {
public:
    std::int32_t EnemyId() const { return enemyId; }
    void SetEnemyId(std::int32_t value) { enemyId = value; }
    std::int32_t Damage() const { return damage; }
    void SetDamage(std::int32_t value) { damage = value; }
    void SetScriptPlayerOffline(FPSPlayerOfflineController* player);

    bool IsArmed() const { return isArmed; }
    void SetArmed(bool armed);

    // The contact test, also called by the trigger hook.
    void OnTriggerEnter(GameObject& other) override;
    void Update() override;

private:
    std::int32_t enemyId = 0;
    std::int32_t damage = 0;
    ObjectRef<Component> scriptPlayerOffline;
    bool isArmed = false;
    bool hasTouched = false;  // this arming has hurt the player
};

}  // namespace sf
