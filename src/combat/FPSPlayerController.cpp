/*
 * Runs the local player's body in an online match: input and movement, health, pickups and death,
 * and the messages that keep other devices in step. One-off events go out as calls addressed to
 * playerId, while WriteState fills the regular updates. Die and RemoveFromNetwork each act only on
 * a living body and both end in LeaveNetwork. From then on the dead state blocks healing, pickups
 * and further state updates.
 */
#include "combat/FPSPlayerController.h"

#include <algorithm>

#include "combat/CombatMatch.h"
#include "combat/CombatNetwork.h"
#include "combat/FirstPersonMatch.h"
#include "combat/PlayerStateStream.h"
#include "combat/WeaponBehaviour.h"
#include "platform/audio/AudioSource.h"
#include "platform/character/CharacterController.h"
#include "base/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/PhysicsScene.h"
#include "platform/room/RoomTransformView.h"
#include "platform/ui/Image.h"

namespace sf {

void FPSPlayerController::Start() {
    if (!m_TransformView) m_TransformView = GetComponent<RoomTransformView>();
    StartFirstPerson();
    hp = hpMax;
    state = kStateAlive;
    // The bar is drawn from hp, so this has to follow the reset to hpMax.
    UpdateHP();
    if (FirstPersonMatch* match = Controller()) match->HideCrossHair();
    isRespawed = false;
    Invoke("SetRespawedOk", kSpawnProtectionSeconds, [this] { SetRespawedOk(); });
    Invoke("ReloadWhenRespawn", kReloadAfterSpawnSeconds, [this] { ReloadWhenRespawn(); });
}

void FPSPlayerController::Update() { ReadInput(); }

void FPSPlayerController::FixedUpdate() { StepMovement(); }

// The slot number is ignored, because every weapon gets the same two links.
void FPSPlayerController::LinkWeapon(std::int32_t, WeaponBehaviour& weapon) {
    weapon.SetSriptPlayer(this);
    weapon.SetScriptGameController(Match());
}

// The match's magazine count outlives a single body, so a new body can begin with a partly used
// rifle. With a bulletMax of 30, a count of 12 starts a reload and a count of 30 does not.
void FPSPlayerController::ReloadWhenRespawn() {
    const WeaponBehaviour* rifle = WeaponAt(PlayerLoadout::kRifleSlot);
    const FirstPersonMatch* match = Controller();
    if (rifle && match && match->GetBulletLeft(WeaponBehaviour::kRifle).left < rifle->bulletMax) Reload();
}

void FPSPlayerController::RestoreHp(std::int32_t val) {
    if (state == kStateDead) return;
    if (val < 0) {
        LogWarning("FPSPlayerController::RestoreHp: negative value " + std::to_string(val) + " ignored");
        return;
    }
    // The sum is made in 64 bits so that a very large val cannot overflow before the cap applies.
    // With hp 80, val 50 and hpMax 100 the result is 100.
    hp = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{hp} + val, hpMax));
    UpdateHP();
    // The new total is sent, not the amount gained.
    SendToOthers(kUpdateNetworkHpCall, {Value(hp)});
}

void FPSPlayerController::ResecureBulletBox(std::int32_t bonusBullet, std::int32_t bonusBullelToal) {
    if (WeaponBehaviour* rifle = WeaponAt(PlayerLoadout::kRifleSlot))
        rifle->ReUpdateBullet(bonusBullet, bonusBullelToal);
}

void FPSPlayerController::OnTriggerEnter(GameObject& other) {
    // A pickup already taken this frame is gone for everyone else.
    if (other.isDestroyed() || state == kStateDead) return;
    if (other.CompareTag("Item")) {
        TakeHealthPack(other);
    } else if (other.CompareTag("ItemBullet")) {
        TakeAmmunitionBox(other);
    }
}

void FPSPlayerController::TakeHealthPack(GameObject& pack) {
    // At full health the pack stays for the next player.
    if (hp >= hpMax) return;
    hp = hpMax;
    if (FirstPersonMatch* match = Controller()) match->PlaySoundHitItemEffect();
    UpdateHP();
    SendToOthers(kUpdateNetworkHpCall, {Value(hp)});
    Destroy(pack);
}

void FPSPlayerController::TakeAmmunitionBox(GameObject& box) {
    FirstPersonMatch* match = Controller();
    if (!match) return;
    CombatMatch* counters = Match();
    bool isRefilled = false;
    for (const std::int32_t slot :
         {PlayerLoadout::kRifleSlot, PlayerLoadout::kShortGunSlot, PlayerLoadout::kSniperSlot}) {
        WeaponBehaviour* weapon = WeaponAt(slot);
        // Slots find the weapon, but the match counts magazines by weaponType. An empty slot or a
        // full magazine is skipped, so if only the sniper is short, it alone is refilled and the
        // box is still used up.
        if (!weapon || match->GetBulletLeft(weapon->weaponType).left >= weapon->bulletMax) continue;
        weapon->ReUpdateBullet(weapon->bulletMax, weapon->bulletCapacity);
        // The match's count must follow the weapon's, since the check above reads it at the next
        // box.
        if (counters)
            counters->UpdateBulletLeft(weapon->weaponType, weapon->bulletMax, weapon->bulletCapacity);
        isRefilled = true;
    }
    if (!isRefilled) return;
    match->PlaySoundHitItemEffect();
    Destroy(box);
}

// The Others group leaves this device out, so callers change their own state themselves. Without a
// network the call is silently dropped.
void FPSPlayerController::SendToOthers(const std::string& name, ValueList args) {
    if (CombatNetwork* network = Network())
        network->SendCall(playerId, name, ReceiverGroup::Others, std::move(args));
}

// A dead body adds no values. For a living one the order is part of the format: the PlayerState
// values come first, then the packed pose as one more value, and the reader must take them in that
// order.
void FPSPlayerController::WriteState(ValueList& values) {
    if (state == kStateDead) return;
    PlayerState{moveState, weaponType, moveJoystick, hp}.Write(values);
    const Vector3 velocity = rigi ? rigi->velocity() : Vector3{};
    values.push_back(
        CompactPose::Pack(transform().position(), transform().rotation(), velocity, m_CurrentTurnSpeed));
}

void FPSPlayerController::FeedTransformView() {
    auto* view = dynamic_cast<RoomTransformView*>(m_TransformView);
    // The cast gives null for an unset field or another kind of view, and the feed is then
    // skipped.
    if (view && rigi) view->SetSynchronizedValues(rigi->velocity(), m_CurrentTurnSpeed);
}

void FPSPlayerController::CallMeleeAttack() { SendToOthers("MeleeAttack", {}); }

void FPSPlayerController::DoThrowGrenade(Vector3 pos, Vector3 fwd) {
    SendToOthers("DoThrowGrenade", {Value(pos), Value(fwd)});
}

void FPSPlayerController::Die(std::int32_t enemyId) {
    if (state == kStateDead) return;
    // The state changes before anything else is told, so a second fatal hit cannot show the panel
    // or count the death again.
    state = kStateDead;
    if (CombatMatch* match = Match())
        match->ShowPanelKilled(enemyId, transform().position(), transform().forward());
    LeaveNetwork(enemyId);
}

// Leaves in the same way as Die but shows no killed panel, and sends 0 in place of an enemy id.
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
    if (footStepAudio) footStepAudio->Stop();
    StopFootsteps();
    // The body remains for kDestroyDelaySeconds after this, which is why the other methods check
    // for the dead state.
    Destroy(gameObject(), kDestroyDelaySeconds);
}

// Gives a point in every case: the first hit on the shot layers, or the point kAimDistance
// straight ahead when nothing is hit or there is no physics scene. Without a camera the body's own
// transform sets the line.
Vector3 FPSPlayerController::TargetPoint() const {
    const Transform& eye = playerCamera ? *playerCamera : transform();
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
    FirstPersonPlayer::ShakeCameraOnShot(shake);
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
    // Both values become floats before the division: 75 of 100 gives 0.75, where integers would
    // give 0. The hpMax test prevents dividing by zero.
    if (hpBar && hpMax > 0) hpBar->SetFillAmount(static_cast<float>(hp) / static_cast<float>(hpMax));
}

// Changes the number alone; the bar keeps its old fill until UpdateHP runs, and nothing is sent.
void FPSPlayerController::UpdateHpValue(std::int32_t hpValue) { hp = hpValue; }

void FPSPlayerController::ShowBlootEffect(std::int32_t enemyId) {
    if (CombatMatch* match = Match()) match->ShowBloodSplatterEffect(true, enemyId);
}

}  // namespace sf
