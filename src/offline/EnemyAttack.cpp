#include "offline/EnemyAttack.h"

#include "combat/FPSPlayerOfflineController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsScene.h"

namespace sf {

void EnemyAttack::SetScriptPlayerOffline(FPSPlayerOfflineController* player) {
    scriptPlayerOffline = player ? player->ref() : ObjectRef<Component>();
}

void EnemyAttack::SetArmed(bool armed) {
    if (armed && !isArmed) hasTouched = false;
    isArmed = armed;
    if (gameObject().activeSelf() != armed) gameObject().SetActive(armed);
}

void EnemyAttack::Update() {
    if (!isArmed || hasTouched) return;
    // The hand is a static trigger and the player's capsule a kinematic body, and the
    // physics pairs neither with the other: the armed hand looks for the player itself.
    const PhysicsScene* physics = PhysicsScene::Find(engine());
    const Collider* collider = GetComponent<Collider>();
    if (!physics || !collider) return;
    const float radius = collider->shape().radius * transform().lossyScale().x;
    for (Collider* touched : physics->OverlapSphere(transform().position(), radius)) {
        GameObject& other = touched->gameObject();
        if (other.CompareTag("Player")) {
            OnTriggerEnter(other);
            return;
        }
    }
}

void EnemyAttack::OnTriggerEnter(GameObject& other) {
    if (!isArmed || hasTouched || !other.CompareTag("Player")) return;
    auto* player = dynamic_cast<FPSPlayerOfflineController*>(scriptPlayerOffline.Get());
    if (!player || &player->gameObject() != &other.transform().root().gameObject()) {
        // Whatever player body was touched counts, even one the zombie was not given.
        player = other.transform().root().gameObject().GetComponent<FPSPlayerOfflineController>();
    }
    if (!player) return;
    hasTouched = true;
    player->GetHit(damage, enemyId, transform().root().position());
}

}  // namespace sf
