#include "combat/FPSPlayerController.h"

#include "combat/CombatMatch.h"
#include "combat/CombatNetwork.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/PhysicsScene.h"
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

Vector3 FPSPlayerController::TargetPoint() const {
    const Transform& eye = cameraTransform ? *cameraTransform : transform();
    const Vector3 origin = eye.position();
    const Vector3 forward = eye.forward();
    if (const PhysicsScene* physics = PhysicsScene::Find(engine())) {
        if (const auto hit =
                physics->Raycast(origin, forward, kAimDistance, kShotLayerMask, QueryTriggers::Collide))
            return hit->point;
    }
    return origin + forward * kAimDistance;
}

void FPSPlayerController::ShakeCameraOnShot(CameraShake shake) {
    pendingShake = shake;
    hasPendingShake = true;
}

void FPSPlayerController::CallPunFire(Vector3 pos, Vector3 fwd, float velocity) {
    if (CombatNetwork* network = Network())
        network->SendCall(playerId, kPunFireCall, ReceiverGroup::Others,
                          {Value(pos), Value(fwd), Value(velocity)});
}

void FPSPlayerController::CallReloadBullet() {
    if (CombatNetwork* network = Network())
        network->SendCall(playerId, kReloadBulletCall, ReceiverGroup::Others, {});
}

void FPSPlayerController::UpdateHP() {
    if (hpBar && hpMax > 0) hpBar->SetFillAmount(static_cast<float>(hp) / static_cast<float>(hpMax));
}

void FPSPlayerController::UpdateHpValue(std::int32_t hpValue) { hp = hpValue; }

void FPSPlayerController::ShowBlootEffect(std::int32_t enemyId) {
    if (CombatMatch* match = Match()) match->ShowBloodSplatterEffect(true, enemyId);
}

}  // namespace sf
