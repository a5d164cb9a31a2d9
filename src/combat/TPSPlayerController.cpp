#include "combat/TPSPlayerController.h"

#include "combat/CombatMatch.h"
#include "combat/CombatRandom.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Image.h"

namespace sf {

void TPSPlayerController::Start() {
    hp = hpMax;
    state = kStateAlive;
    isRespawed = false;
    Invoke("SetRespawedOk", kSpawnProtectionSeconds, [this] { SetRespawedOk(); });
}

std::string TPSPlayerController::DeathAnimation(std::int32_t moveState, std::int32_t weaponType) {
    CombatRandom& random = CombatRandom::Shared();
    if (moveState == 1) {
        if (weaponType == 2) return "Pistol_Death_1";
        if (weaponType == 1) return "Rifle_Death_" + std::to_string(random.Range(1, 6));
        return "Melee_Death_" + std::to_string(random.Range(1, 5));
    }
    if (weaponType == 1 || weaponType == 2) return "Crouch_Death_" + std::to_string(random.Range(1, 3));
    return "Melee_Death_" + std::to_string(random.Range(1, 5));
}

Vector3 TPSPlayerController::HeadPosition() const {
    return headCollider ? headCollider->transform().position() : transform().position();
}

void TPSPlayerController::Die(std::int32_t enemyId) {
    if (state == kStateDead) return;
    state = kStateDead;
    if (namePlate) namePlate->SetActive(false);
    if (footStepAudio) footStepAudio->Stop();

    if (animator) animator->applyRootMotion = true;
    if (m_TransformView) m_TransformView->SetEnabled(false);
    DetachFromNetwork();

    if (animator) animator->Play(DeathAnimation(moveState, weaponType));

    CombatMatch* match = Match();
    if (match) {
        match->PlaySoundEnemyDie(HeadPosition(), characterId);
        match->RemoveEnemyDie(playerId);
        // Killer 0 is no player: a body that died of an unknown cause credits nobody.
        if (enemyId != 0 && enemyId == match->GetPlayerId()) {
            match->ShowEnemyDieEff(HeadPosition(), playerName);
            match->IncreateNumberEnemyKilled();
        }
    }
    BecomeFallingBody();
    Destroy(gameObject(), kDestroyDelaySeconds);
}

void TPSPlayerController::BecomeFallingBody() {
    Rigidbody* body = GetComponent<Rigidbody>();
    if (!body) body = gameObject().AddComponent<Rigidbody>();
    if (!body) return;
    body->SetFreezeRotation(true);
    body->SetUseGravity(false);
    if (headCollider) headCollider->SetIsTrigger(false);
    if (bodyCollider) bodyCollider->SetIsTrigger(false);
    Invoke("EnableGravity", kGravityDelaySeconds, [body = body->ref()] {
        if (auto* falling = static_cast<Rigidbody*>(body.Get())) falling->SetUseGravity(true);
    });
}

void TPSPlayerController::UpdateHP() {
    if (hpBar && hpMax > 0) hpBar->SetFillAmount(static_cast<float>(hp) / static_cast<float>(hpMax));
}

void TPSPlayerController::UpdateHpValue(std::int32_t hpValue) {
    hp = hpValue;
    UpdateHP();
}

}  // namespace sf
