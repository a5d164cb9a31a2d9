#include "offline/EnemyAttack.h"

#include "combat/FPSPlayerOfflineController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace sf {

void EnemyAttack::SetScriptPlayerOffline(FPSPlayerOfflineController* player) {
    scriptPlayerOffline = player ? player->ref() : ObjectRef<Component>();
}

void EnemyAttack::SetArmed(bool armed) {
    isArmed = armed;
    if (gameObject().activeSelf() != armed) gameObject().SetActive(armed);
}

void EnemyAttack::OnTriggerEnter(GameObject& other) {
    if (!isArmed || !other.CompareTag("Player")) return;
    auto* player = dynamic_cast<FPSPlayerOfflineController*>(scriptPlayerOffline.Get());
    if (!player || &player->gameObject() != &other.transform().root().gameObject()) {
        // Whatever player body was touched counts, even one the zombie was not given.
        player = other.transform().root().gameObject().GetComponent<FPSPlayerOfflineController>();
    }
    if (!player) return;
    player->GetHit(damage, enemyId, transform().root().position());
}

}  // namespace sf
