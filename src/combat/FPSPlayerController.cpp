#include "combat/FPSPlayerController.h"

#include "combat/CombatMatch.h"
#include "combat/CombatNetwork.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"

namespace sf {

void FPSPlayerController::Start() {
    hp = hpMax;
    state = kStateAlive;
    isRespawed = false;
    Invoke("SetRespawedOk", kSpawnProtectionSeconds, [this] { SetRespawedOk(); });
}

void FPSPlayerController::Die(std::int32_t enemyId) {
    if (state == kStateDead) return;
    state = kStateDead;
    if (CombatMatch* match = Match())
        match->ShowPanelKilled(enemyId, transform().position(), transform().forward());
    LeaveNetwork(enemyId);
}

void FPSPlayerController::RemoveFromNetwork() {
    if (state == kStateDead) return;
    state = kStateDead;
    LeaveNetwork(0);
}

void FPSPlayerController::LeaveNetwork(std::int32_t enemyId) {
    if (CombatNetwork* network = Network()) {
        // Players who join later must not replay this body's calls.
        network->RemoveOwnBufferedCalls();
        network->SendCall(playerId, kDestroyOnNetworkCall, ReceiverGroup::Others, {Value(enemyId)});
    }
    if (footstepSound) footstepSound->Stop();
    Destroy(gameObject(), kDestroyDelaySeconds);
}

void FPSPlayerController::UpdateHP() {
    if (hpBar && hpMax > 0) hpBar->SetFillAmount(static_cast<float>(hp) / static_cast<float>(hpMax));
}

void FPSPlayerController::UpdateHpValue(std::int32_t hpValue) { hp = hpValue; }

void FPSPlayerController::ShowBlootEffect(std::int32_t enemyId) {
    if (CombatMatch* match = Match()) match->ShowBloodSplatterEffect(true, enemyId);
}

}  // namespace sf
