/*
 * A remote player's body is played out here from what its owner sends. HandleRemoteCall takes
 * single actions and ReadState the regular updates; both check the values, report bad ones to
 * PeerFaults and drive the animator, sounds and weapons. The weapon in hand is kept as a slot
 * (currWeapon) and a class (weaponType), and SelectSlot expects the class to be set already. Death
 * has two halves that may come in either order, Die on this device and the owner's report in
 * DestroyOnNetwork; the network view is given up once both have happened.
 */
#include "combat/TPSPlayerController.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "combat/CombatMatch.h"
#include "combat/CombatNetwork.h"
#include "combat/CombatProfile.h"
#include "combat/CombatRandom.h"
#include "combat/PeerFaults.h"
#include "combat/PlayerStateStream.h"
#include "combat/ShotEffects.h"
#include "combat/TPSWeaponBehaviour.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Services.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/room/RoomTransformView.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace sf {
namespace {

// Item ids of the four parts of a weapon list: rifle, shotgun, melee, sniper rifle.
constexpr std::array<std::int32_t, 4> kClassDefaults{1101, 1201, 1304, 1401};
// Which part of the weapon list each slot shows.
constexpr std::array<std::size_t, TPSPlayerController::kWeaponSlots> kSlotPart{0, 0, 1, 2, 3, 0};
constexpr float kShotStateSeconds = 0.2f;
constexpr float kActionStateSeconds = 0.3f;
// The grenade leaves the hand at 0.4 s, well before the 1 s timer that also hides the hand's mesh.
constexpr float kGrenadeReleaseSeconds = 0.4f;
constexpr float kGrenadeMeshSeconds = 1.0f;
constexpr float kFootstepStopSpeed = 0.2f;
constexpr float kFootstepStartSpeed = 0.25f;
constexpr std::size_t kMaxWeaponListLength = 64;

// The four parts of the owner's list; a part that is missing or not a plain
// number is 0, which stands for the class default.
std::array<std::int32_t, 4> ParseWeaponList(const std::string& list) {
    // "1102;;abc;1401" gives 1102, 0, 0, 1401: the empty part and the word are not numbers.
    // Anything after the fourth part is ignored, and a list over the length limit leaves all four
    // at 0.
    std::array<std::int32_t, 4> parts{};
    if (list.size() > kMaxWeaponListLength) return parts;
    std::size_t begin = 0;
    for (std::size_t part = 0; part < parts.size() && begin <= list.size(); ++part) {
        std::size_t end = list.find(';', begin);
        if (end == std::string::npos) end = list.size();
        const char* first = list.data() + begin;
        const char* last = list.data() + end;
        std::int32_t id = 0;
        const auto [stop, error] = std::from_chars(first, last, id);
        // The whole part must be used up, so "1101x" is refused, as are numbers too large for the
        // type, zero and negatives.
        if (error == std::errc() && stop == last && first != last && id > 0) parts[part] = id;
        // After the last part this lies past the end of the list, which ends the loop.
        begin = end + 1;
    }
    return parts;
}

bool IsFinite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::string TemplatePath(std::int32_t itemId) {
    char digits[16];
    // Ids are padded to four digits to match the resource names: 1101 gives
    // "TPSWeapons/weapon_tps_1101".
    std::snprintf(digits, sizeof digits, "%04d", static_cast<int>(itemId));
    return "TPSWeapons/weapon_tps_" + std::string(digits);
}

bool HasArgs(const RoomCall& call, std::initializer_list<ValueType> types) {
    // The count is compared first, so the loop cannot index past the arguments. Types must match
    // exactly, with no conversion: an Int where a Float is expected fails. A mismatch is reported
    // here, so callers only have to skip the call.
    bool matches = call.args.size() == types.size();
    std::size_t index = 0;
    for (const ValueType type : types) {
        if (!matches) break;
        matches = call.args[index++].Type() == type;
    }
    if (!matches)
        PeerFaults::Shared().Report(call.senderActorNumber,
                                    "remote call \"" + call.name + "\" to view " +
                                        std::to_string(call.viewId) + " with arguments " +
                                        PeerFaults::Clip(Value(call.args).Describe()));
    return matches;
}

}  // namespace

std::int32_t TPSPlayerController::DefaultItemOfClass(std::int32_t itemId, std::int32_t part) {
    // The id's own range decides before `part` does: 1250 gives 1201, and a rifle id found in the
    // shotgun part still gives a rifle. An id outside the ranges, such as 5000 with part 2, falls
    // through to 1304.
    if (itemId >= 1101 && itemId <= 1198) return 1101;
    if (itemId >= 1201 && itemId <= 1298) return 1201;
    if (itemId >= 1301 && itemId <= 1398) return 1304;
    if (itemId >= 1401 && itemId <= 1498) return 1401;
    // Neither known nor of a weapon class: the slot shows its own class's default.
    return kClassDefaults[static_cast<std::size_t>(std::clamp(part, 0, 3))];
}

std::int32_t TPSPlayerController::WeaponTypeOfSlot(std::int32_t slot) {
    // Slots and classes share numbers only for 1, 2 and 3; other slots, such as 4, count as class
    // 1.
    switch (slot) {
        case 2:
            return 2;
        case 3:
            return 3;
        default:
            return 1;
    }
}

GameObject* TPSPlayerController::WeaponObject(std::int32_t slot) const {
    // Null is a normal answer, both for a slot out of range and for one whose weapon could not be
    // built.
    if (slot < 0 || slot >= kWeaponSlots) return nullptr;
    return ListWeapons[static_cast<std::size_t>(slot)].Get();
}

void TPSPlayerController::LoadWeaponEquipted() {
    const std::array<std::int32_t, 4> parts = ParseWeaponList(listWeaponInUse);
    const CombatProfile* profile = Services::Has<CombatProfile>() ? Services::Get<CombatProfile>() : nullptr;
    Transform& hand = WeaponPos ? *WeaponPos : transform();
    for (std::size_t slot = 0; slot < ListWeapons.size(); ++slot) {
        // Old weapons are removed first, so the method can run again with a new list without
        // leaving two sets in the hand.
        if (GameObject* old = ListWeapons[slot].Get()) Destroy(*old);
        ListWeapons[slot].Reset();
        const std::size_t part = kSlotPart[slot];
        std::int32_t itemId = parts[part];
        // Only an item the profile knows is shown as itself. With no profile, a listed id such as
        // 1150 becomes its class default 1101.
        const bool isKnown = itemId > 0 && profile && profile->GetItemInfo(itemId, 1).has_value();
        if (!isKnown)
            itemId = itemId > 0 ? DefaultItemOfClass(itemId, static_cast<std::int32_t>(part))
                                : kClassDefaults[part];
        // The id is recorded before the template is looked up, so it is set even for a slot that
        // stays empty.
        weaponItems[slot] = itemId;
        const std::string path = TemplatePath(itemId);
        if (!engine().templates().Contains(path)) {
            LogError("TPSPlayerController " + std::to_string(playerId) + ": no weapon template \"" + path +
                     "\"");
            continue;
        }
        GameObject* weapon = engine().Instantiate(path, hand.position(), hand.rotation(), &hand);
        if (!weapon) continue;
        // The local pose is cleared so that the weapon sits exactly on the hand, whatever pose it
        // was built with.
        weapon->transform().SetLocalPosition({});
        weapon->transform().SetLocalRotation(Quaternion::Identity());
        // Each weapon starts hidden; the SelectSlot call after the loop shows the first one to be
        // held.
        weapon->SetActive(false);
        ListWeapons[slot] = weapon->ref();
    }
    SelectSlot(1);
}

void TPSPlayerController::SelectSlot(std::int32_t slot) {
    // Every other slot is hidden, so no order of a switch's call and stream update
    // can leave two weapons in the hands.
    for (std::size_t each = 0; each < ListWeapons.size(); ++each) {
        if (GameObject* weapon = ListWeapons[each].Get())
            weapon->SetActive(static_cast<std::int32_t>(each) == slot);
    }
    // The slot is kept even when it has no object. The weapon script is then null, and the firing
    // methods skip it.
    currWeapon = slot;
    GameObject* current = WeaponObject(slot);
    scriptCurrWeapon = current ? current->GetComponentInChildren<TPSWeaponBehaviour>(true) : nullptr;
    // The animator gets the class, not the slot, so callers that change class must set weaponType
    // before coming here.
    if (animator) animator->SetInteger("WeaponType", weaponType);
}

void TPSPlayerController::Start() {
    if (!m_TransformView) m_TransformView = GetComponent<RoomTransformView>();
    // Hit points are filled before UpdateHP draws the bar from them.
    hp = hpMax;
    state = kStateAlive;
    isRespawed = false;
    if (nameText) nameText->SetText(playerName);
    if (footStepAudio) footStepAudio->Stop();
    isFootStepPlaying = false;
    UpdateHP();
    Invoke("SetRespawedOk", kSpawnProtectionSeconds, [this] { SetRespawedOk(); });
    Invoke("HideRespawnEffect", kRespawnEffectSeconds, [this] {
        if (RespawnEffect) RespawnEffect->SetActive(false);
    });
}

// True means the call was dealt with, which includes calls refused for bad arguments; only names
// not listed here go on to the base class. Each branch checks its values before acting, so the
// action methods can rely on them.
bool TPSPlayerController::HandleRemoteCall(const RoomCall& call) {
    using T = ValueType;
    // A dead body waits only for its owner's death report; other calls still in flight are dropped.
    if (state == kStateDead && call.name != kDestroyOnNetworkCall) return true;
    if (call.name == kPunFireCall) {
        if (HasArgs(call, {T::Vector3, T::Vector3, T::Float})) {
            const Vector3 pos = call.args[0].AsVector3();
            const Vector3 fwd = call.args[1].AsVector3();
            const float velocity = call.args[2].AsFloat();
            // A direction shorter than about 0.000001 (1e-12 squared) cannot be normalized
            // usefully, so it is refused together with NaN and infinite values.
            if (!IsFinite(pos) || !IsFinite(fwd) || fwd.SqrMagnitude() < 1e-12f || !std::isfinite(velocity) ||
                velocity <= 0) {
                PeerFaults::Shared().Report(call.senderActorNumber,
                                            "\"PunFire\" with a zero or non-finite vector");
            } else {
                PunFire(pos, fwd, velocity);
            }
        }
        return true;
    }
    if (call.name == kReloadBulletCall) {
        if (HasArgs(call, {})) ReloadBullet();
        return true;
    }
    if (call.name == kMeleeAttackCall) {
        if (HasArgs(call, {})) MeleeAttack();
        return true;
    }
    if (call.name == kShowJumpUpCall) {
        if (HasArgs(call, {})) ShowJumpUp();
        return true;
    }
    if (call.name == kDoThrowGrenadeCall) {
        if (HasArgs(call, {T::Vector3, T::Vector3})) {
            const Vector3 pos = call.args[0].AsVector3();
            const Vector3 fwd = call.args[1].AsVector3();
            if (!IsFinite(pos) || !IsFinite(fwd) || fwd.SqrMagnitude() < 1e-12f) {
                PeerFaults::Shared().Report(call.senderActorNumber,
                                            "\"DoThrowGrenade\" with a zero or non-finite vector");
            } else {
                DoThrowGrenade(pos, fwd);
            }
        }
        return true;
    }
    if (call.name == kChangeWeaponCall) {
        if (!HasArgs(call, {T::Int})) return true;
        const std::int32_t slot = call.args[0].AsInt();
        // Slot 0 is refused although the weapon list has one: a call may select 1 up to
        // kWeaponSlots - 1.
        if (slot < 1 || slot >= kWeaponSlots) {
            PeerFaults::Shared().Report(call.senderActorNumber,
                                        "\"ChangeWeapon\" to slot " + std::to_string(slot));
        } else {
            ChangeWeapon(slot);
        }
        return true;
    }
    if (call.name == kChangeMoveStateCall) {
        if (!HasArgs(call, {T::Int})) return true;
        const std::int32_t stance = call.args[0].AsInt();
        if (stance != 1 && stance != 2) {
            PeerFaults::Shared().Report(call.senderActorNumber,
                                        "\"ChangeMoveState\" to " + std::to_string(stance));
        } else {
            ChangeMoveState(stance);
        }
        return true;
    }
    return BasePlayerController::HandleRemoteCall(call);
}

void TPSPlayerController::ReadState(const ValueList& values) {
    if (state == kStateDead) return;
    std::string error;
    // The update is read as a whole before any field is changed, so a refused one leaves the body
    // as it was.
    const std::optional<PlayerState> update = PlayerState::Read(values, error);
    if (!update) {
        // The stream names no sender, so the owner's actor number is taken from the block of view
        // ids that the player id falls in.
        PeerFaults::Shared().Report(playerId / kViewIdsPerPlayer, error);
        return;
    }
    moveState = update->moveState;
    // The stream carries the number only; the name-plate bar waits for "UpdateNetworkHp".
    hp = std::clamp(update->hp, 0, hpMax);
    if (update->weaponType != weaponType) {
        weaponType = update->weaponType;
        // The sniper rifle (slot 4) is of the rifle class: the slot in hand stays.
        if (WeaponTypeOfSlot(currWeapon) != weaponType) {
            SelectSlot(weaponType);
        } else if (animator) {
            animator->SetInteger("WeaponType", weaponType);
        }
    }
    const float a = std::clamp(update->moveJoystick.x, -1.0f, 1.0f);
    const float b = std::clamp(update->moveJoystick.y, -1.0f, 1.0f);
    moveJoystick = {a, b};
    // This is the squared length, not the length: (0.6, 0.8) gives 1 and a full diagonal gives 2.
    // The animator and the footstep limits both use this scale.
    const float speed = a * a + b * b;
    if (animator) {
        animator->SetInteger("MoveState", moveState);
        animator->SetFloat("Speed", speed);
        animator->SetFloat("SpeedFWD", b);
        animator->SetFloat("SpeedLR", a);
    }
    UpdateFootsteps(speed);
    // A body without a room transform view still takes the values above; only the pose is skipped.
    auto* view = dynamic_cast<RoomTransformView*>(m_TransformView);
    if (!view) return;
    // The pose follows the four values of PlayerState, at index 4, and the size is checked before
    // it is indexed.
    const std::optional<ValueList> pose = values.size() > PlayerState::kValueCount
                                              ? CompactPose::Expand(values[PlayerState::kValueCount])
                                              : std::nullopt;
    if (!pose || !view->Read(*pose, 0))
        PeerFaults::Shared().Report(playerId / kViewIdsPerPlayer, "state update without a readable pose");
}

void TPSPlayerController::UpdateFootsteps(float speed) {
    // The sound is started and stopped only when the state changes, so an update that finds the
    // player still walking does not restart it. At speeds from 0.2 to 0.25 the present state
    // stays.
    if (isFootStepPlaying && speed < kFootstepStopSpeed) {
        isFootStepPlaying = false;
        if (footStepAudio) footStepAudio->Stop();
    } else if (!isFootStepPlaying && speed > kFootstepStartSpeed && state != kStateDead) {
        isFootStepPlaying = true;
        if (footStepAudio) footStepAudio->Play();
    }
}

void TPSPlayerController::SetWeaponState(std::int32_t value, float backAfter) {
    if (!animator) return;
    animator->SetInteger("WeaponState", value);
    // State 1 is the one returned to; callers use 2 for reloading, 3 for firing or striking and 4
    // for throwing. The animator is tested again because the timer runs later.
    Invoke("ResetWeaponState", backAfter, [this] {
        if (animator) animator->SetInteger("WeaponState", 1);
    });
}

void TPSPlayerController::PunFire(Vector3 pos, Vector3 fwd, float velocity) {
    const Vector3 direction = fwd.Normalized();
    // The bullet starts one unit ahead of the reported position, using the normalized direction so
    // that the length of `fwd` does not matter. It gets no extra turn.
    if (CombatMatch* match = Match()) match->Effects().DrawbBulletTPS(pos + direction, fwd, velocity, {});
    if (scriptCurrWeapon) scriptCurrWeapon->Fire();
    SetWeaponState(3, kShotStateSeconds);
}

void TPSPlayerController::ReloadBullet() { SetWeaponState(2, kActionStateSeconds); }

void TPSPlayerController::MeleeAttack() {
    // A melee strike uses the same Fire call and animator state as a shot, but holds the state for
    // 0.3 s instead of 0.2 s.
    if (scriptCurrWeapon) scriptCurrWeapon->Fire();
    SetWeaponState(3, kActionStateSeconds);
}

void TPSPlayerController::DoThrowGrenade(Vector3 pos, Vector3 fwd) {
    SetWeaponState(4, kActionStateSeconds);
    if (grenadeMesh) {
        grenadeMesh->SetActive(true);
        Invoke("HideGrenadeMesh", kGrenadeMeshSeconds, [this] {
            if (grenadeMesh) grenadeMesh->SetActive(false);
        });
    }
    // The position and direction are copied into the timer because the call's arguments are gone
    // when it runs. The mesh is hidden at the moment the flying grenade takes its place.
    Invoke("ReleaseGrenade", kGrenadeReleaseSeconds, [this, pos, fwd] {
        if (grenadeMesh) grenadeMesh->SetActive(false);
        if (!engine().templates().Contains(grenadeTemplate)) {
            LogError("TPSPlayerController: no grenade template \"" + grenadeTemplate + "\"");
            return;
        }
        const Quaternion rotation = Quaternion::LookRotation(fwd);
        GameObject* grenade = engine().Instantiate(grenadeTemplate, pos, rotation);
        if (!grenade) return;
        // Only the direction of `fwd` counts, through the grenade's rotation; the speed is
        // kGrenadeSpeed whatever its length.
        if (Rigidbody* body = grenade->GetComponent<Rigidbody>())
            body->SetVelocity(grenade->transform().forward() * kGrenadeSpeed);
    });
}

void TPSPlayerController::ChangeWeapon(std::int32_t type) {
    // Choosing the slot already in hand does nothing, so a repeated call does not disturb the
    // weapon.
    if (type == currWeapon || type < 1 || type >= kWeaponSlots) return;
    weaponType = WeaponTypeOfSlot(type);
    SelectSlot(type);
}

void TPSPlayerController::ChangeMoveState(std::int32_t newState) {
    moveState = newState;
    if (namePlate) {
        Vector3 at = namePlate->transform().localPosition();
        // Only the height moves, so the plate keeps its sideways offset. ReadState changes the
        // stance without touching the plate, which makes this call the one that moves it.
        at.y = newState == 1 ? kStandPlateHeight : kCrouchPlateHeight;
        namePlate->transform().SetLocalPosition(at);
    }
    if (animator) animator->SetInteger("MoveState", newState);
}

void TPSPlayerController::ShowJumpUp() {
    if (!animator) return;
    animator->SetBool("isJumpUp", true);
    // The flag is a short pulse; left on, it would keep asking the animator for a jump.
    Invoke("ClearJumpUp", kActionStateSeconds, [this] {
        if (animator) animator->SetBool("isJumpUp", false);
    });
}

std::string TPSPlayerController::DeathAnimation(std::int32_t moveState, std::int32_t weaponType) {
    CombatRandom& random = CombatRandom::Shared();
    // Standing, each class has its own set of names, and the shotgun class has a single one.
    // Crouching, classes 1 and 2 share a set: stance 2 with class 2 gives a "Crouch_Death_" name.
    // Melee uses the same set in both stances.
    if (moveState == 1) {
        if (weaponType == 2) return "Pistol_Death_1";
        if (weaponType == 1) return "Rifle_Death_" + std::to_string(random.Range(1, 6));
        return "Melee_Death_" + std::to_string(random.Range(1, 5));
    }
    if (weaponType == 1 || weaponType == 2) return "Crouch_Death_" + std::to_string(random.Range(1, 3));
    return "Melee_Death_" + std::to_string(random.Range(1, 5));
}

Vector3 TPSPlayerController::HeadPosition() const {
    // Without a head collider the body's own position stands in for the head.
    return headCollider ? headCollider->transform().position() : transform().position();
}

// The killer this device saw is not used: the owner's death report decides the credit.
void TPSPlayerController::Die(std::int32_t) {
    if (state == kStateDead) return;
    // The state changes before anything else, so a second Die returns at once and later updates
    // and calls are turned away.
    state = kStateDead;
    if (namePlate) namePlate->SetActive(false);
    if (footStepAudio) footStepAudio->Stop();
    isFootStepPlaying = false;

    // From here the death animation moves the body. The transform view is switched off so that it
    // does not pull the body back to a streamed position.
    if (animator) animator->applyRootMotion = true;
    if (m_TransformView) m_TransformView->SetEnabled(false);
    // Until the owner's report names the killer, the view stays up for that report alone.
    if (deathReported) DetachFromNetwork();

    if (animator) animator->Play(DeathAnimation(moveState, weaponType));

    if (CombatMatch* match = Match()) {
        match->PlaySoundEnemyDie(HeadPosition(), characterId);
        match->RemoveEnemyDie(playerId);
    }
    BecomeFallingBody();
    // Removal is delayed so that the fall can be seen; CreditKill also still needs the head's
    // position after Die returns.
    Destroy(gameObject(), kDestroyDelaySeconds);
}

void TPSPlayerController::DestroyOnNetwork(std::int32_t enemyId) {
    // The device's own body is not ended through this call, and a second report is ignored so that
    // a kill is credited once.
    if (IsMine() || deathReported) return;
    // Set before Die runs, because Die reads it to decide whether to detach. If the body was
    // already dead, only the detaching remains to be done.
    deathReported = true;
    if (state == kStateDead)
        DetachFromNetwork();
    else
        Die(enemyId);
    CreditKill(enemyId);
}

void TPSPlayerController::CreditKill(std::int32_t enemyId) {
    CombatMatch* match = Match();
    // Killer 0 is no player: a body that died of an unknown cause or left credits nobody.
    if (!match || enemyId == 0 || enemyId != match->GetPlayerId()) return;
    // A headshot is counted in addition to the kill, not in place of it.
    if (killedByHeadShot) match->IncreateNumberHeadShot();
    match->ShowEnemyDieEff(HeadPosition(), playerName);
    match->IncreateNumberEnemyKilled();
}

void TPSPlayerController::BecomeFallingBody() {
    Rigidbody* body = GetComponent<Rigidbody>();
    if (!body) body = gameObject().AddComponent<Rigidbody>();
    if (!body) return;
    // The body may fall but not tip over. Gravity stays off until the timer below, by which time
    // the colliders have become solid and can hold it on the ground.
    body->SetFreezeRotation(true);
    body->SetUseGravity(false);
    if (headCollider) headCollider->SetIsTrigger(false);
    if (bodyCollider) bodyCollider->SetIsTrigger(false);
    // The timer keeps a reference instead of the pointer, since the body may be gone when it
    // fires.
    Invoke("EnableGravity", kGravityDelaySeconds, [body = body->ref()] {
        if (auto* falling = static_cast<Rigidbody*>(body.Get())) falling->SetUseGravity(true);
    });
}

void TPSPlayerController::UpdateHP() {
    // Both numbers are made floats first, as whole-number division would give 0 for 25 of 100
    // instead of 0.25. A maximum of 0 leaves the bar unchanged.
    if (hpBar && hpMax > 0) hpBar->SetFillAmount(static_cast<float>(hp) / static_cast<float>(hpMax));
}

void TPSPlayerController::UpdateHpValue(std::int32_t hpValue) {
    // Values outside the range are brought to its ends: with a maximum of 100, -5 becomes 0 and
    // 150 becomes 100, so the bar's fraction stays between 0 and 1.
    hp = std::clamp(hpValue, 0, hpMax);
    UpdateHP();
}

}  // namespace sf
