/*
 * Turns a held or pressed trigger into shots, reloads and damage. Update (held) and Fire (pressed)
 * pass the same gates, isReady and timeToFire, before they call Shoot or Reload. Shoot settles
 * origin, aim and spread, casts one ray, hands what it met to ResolveOnline or ResolveOffline,
 * then takes the round and restarts the timer. isReady is the lock shared by the reload and the
 * sniper's bolt: code that clears it relies on a delayed call, ReloadBullet or ReadyToFire, to set
 * it again. isSniper and isOnline are fixed at construction and select the branches.
 */
#include "combat/FirearmBehaviour.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "combat/CombatMatch.h"
#include "combat/CombatNetwork.h"
#include "combat/CombatProfile.h"
#include "combat/CombatRandom.h"
#include "combat/FPSPlayerController.h"
#include "combat/OfflineTarget.h"
#include "combat/ShotEffects.h"
#include "combat/SurfaceTag.h"
#include "combat/TPSPlayerController.h"
#include "platform/animation/Animation.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Services.h"
#include "platform/physics/PhysicsScene.h"

namespace sf {
namespace {

constexpr int kGunHeadMultiplier = 10;
constexpr int kSniperHeadMultiplier = 30;
constexpr int kOfflineGunHeadMultiplier = 4;
constexpr int kOfflineSniperHeadMultiplier = 6;
// An offline sniper head hit shows the plain wound effect when the target had more hit points than
// this before the shot.
constexpr std::int32_t kHeadShotBloodHp = 200;
// Offline gun hits beyond this distance deal 100 / (d - 4) instead of the weapon's damage.
constexpr float kOfflineFalloffStart = 5.0f;

// Multiplies in 64 bits and caps at the largest int32, so a very large damage value cannot wrap
// round to a negative hit.
std::int32_t Multiply(std::int32_t damage, int factor) {
    const std::int64_t amount = std::int64_t{damage} * factor;
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(amount, std::numeric_limits<std::int32_t>::max()));
}

std::int32_t RoundHalfToEven(float value) { return static_cast<std::int32_t>(std::nearbyint(value)); }

bool PlayClip(Animation* ani, const char* clip, float speed) {
    return ani && ani->HasClip(clip) && ani->Play(clip, speed);
}

CombatNetwork* Network() { return Services::Has<CombatNetwork>() ? Services::Get<CombatNetwork>() : nullptr; }

}  // namespace

// Whole-number division drops the rest: a sum of 100 gives 200 (2 degrees), 300 gives 66, and sums
// above 20000 give 0.
int FirearmBehaviour::SpreadLimit(int accuracySum) { return accuracySum > 0 ? 20000 / accuracySum : 0; }

// May return null, so callers check it; Shoot then fires straight along the muzzle and skips the
// camera kick.
FirstPersonAim* FirearmBehaviour::Aim() const {
    return isOnline ? static_cast<FirstPersonAim*>(scriptPlayer) : scriptPlayerOffline;
}

void FirearmBehaviour::Update() {
    if (!HasStats()) return;
    // Counts down even while the trigger is up, so the pause between shots also holds for separate
    // presses.
    if (timeToFire > 0) timeToFire -= engine().time().deltaTime;
    if (!isShooting || timeToFire > 0 || !isReady) return;
    if (bulletLeft > 0) {
        Shoot();
    } else if (bulletCapacity > 0) {
        // Once: the reload keeps isReady false until it ends.
        isReady = false;
        Reload();
    }
}

void FirearmBehaviour::Fire() {
    if (!HasStats() || !isReady || timeToFire > 0) return;
    if (bulletLeft > 0) {
        Shoot();
    } else if (bulletCapacity <= 0) {
        PlayEmpty();
    } else {
        isReady = false;
        Reload();
    }
}

void FirearmBehaviour::PlayEmpty() {
    if (soundEffect) soundEffect->PlayOneShot(emptyBulletEffect);
}

void FirearmBehaviour::Reload() {
    if (!HasStats()) return;
    if (bulletCapacity <= 0) {
        PlayEmpty();
        return;
    }
    // A second press during a reload would end a later reload early; one runs at a time.
    if (IsInvoking("ReloadBullet")) return;
    isReady = false;
    // Only rifles and shotguns announce a reload; an online sniper reloads without a message.
    if (isOnline && !isSniper && scriptPlayer) scriptPlayer->CallReloadBullet();
    PlayClip(ani, "Reload", kReloadClipSpeed);
    if (soundEffect) {
        soundEffect->SetPitch(CombatRandom::Shared().Range(0.95f, 1.0f));
        soundEffect->PlayOneShot(reloadEffect);
    }
    // The counts change only when this delayed call runs, so until then the magazine and reserve
    // keep their old values.
    Invoke("ReloadBullet", timeToReloadBullet, [this] { ReloadBullet(); });
}

void FirearmBehaviour::ReloadBullet() {
    if (bulletCapacity <= 0) {
        // Nothing to load (the reserve went while reloading): the weapon must not stay locked.
        isReady = true;
        return;
    }
    // Rounds still in the magazine are kept: with a maximum of 30, 12 left and 50 in reserve, the
    // pool of 62 gives 30 and 32. A reserve of 10 gives 22 and 0.
    const std::int32_t pool = bulletCapacity + bulletLeft;
    bulletLeft = std::min(bulletMax, pool);
    bulletCapacity = pool - bulletLeft;
    ReportBullets();
    isReady = true;
}

void FirearmBehaviour::Ready() {
    // Only the first time a sniper is readied is its magazine filled, and the reserve is not
    // charged; later weapon switches keep the count.
    if (isSniper && !hasBeenReady) bulletLeft = bulletMax;
    hasBeenReady = true;
    if (ani && !ani->DefaultClip().empty()) ani->Play();
}

void FirearmBehaviour::Zoom() {
    if (!isSniper) return;
    isZoomIn = true;
    if (weaponModel) weaponModel->gameObject().SetActive(false);
}

void FirearmBehaviour::Unzoom() {
    if (!isSniper) return;
    isZoomIn = false;
    if (weaponModel) weaponModel->gameObject().SetActive(true);
}

void FirearmBehaviour::HideEffect() {
    if (effect) effect->SetActive(false);
    if (lightEffect) lightEffect->SetActive(false);
}

void FirearmBehaviour::ReadyToFire() {
    PlayClip(ani, "Ready", 1);
    if (soundEffect) {
        soundEffect->SetPitch(CombatRandom::Shared().Range(0.95f, 1.0f));
        soundEffect->PlayOneShot(soundReady);
    }
    // The second half of the bolt: 0.5 s after the shot this method runs, and 1.0 s later the
    // sniper may fire again, 1.5 s in total.
    Invoke("SetReadyState", kBoltSeconds, [this] { SetReadyState(); });
}

Vector3 FirearmBehaviour::ShotOrigin() const {
    // Scoped, the shot leaves from the scope, a little below the weapon's origin.
    if (isSniper && isZoomIn) return transform().position() - Vector3{0, 0.2f, 0};
    return firePos ? firePos->position() : transform().position();
}

Vector3 FirearmBehaviour::DrawSpread() {
    const CombatProfile* profile = Services::Has<CombatProfile>() ? Services::Get<CombatProfile>() : nullptr;
    int limit = SpreadLimit(accuracy + (profile ? profile->LevelAccuracy() : 0));
    // Doubling happens on the limit, before the draw: a sum of 100 allows about 2 degrees on each
    // axis when scoped and 4 when not.
    if (isSniper && !isZoomIn) limit *= 2;
    CombatRandom& random = CombatRandom::Shared();
    // Both numbers are drawn before the level check, so the shared random sequence advances
    // equally whether or not spread applies.
    const int sx = random.Range(-limit, limit);
    const int sy = random.Range(-limit, limit);
    // Without a profile, or below level 3, the shot goes exactly where the player aims.
    if (!profile || profile->UserLevel() < kLowestLevelWithSpread) return {};
    return {sx / 100.0f, sy / 100.0f, 0};
}

void FirearmBehaviour::Shoot() {
    // Locks the sniper at once; the ReadyToFire call scheduled near the end of this method starts
    // the unlocking.
    if (isSniper) isReady = false;
    CombatRandom& random = CombatRandom::Shared();

    PlayClip(ani, "Fire", aniFireSpeed);
    if (effect) {
        effect->SetActive(true);
        effect->transform().Rotate({0, 0, static_cast<float>(random.Range(0, 360))});
    }
    if (lightEffect) lightEffect->SetActive(true);
    Invoke("HideEffect", kFlashSeconds, [this] { HideEffect(); });

    CombatMatch* controller = Controller();
    ShotEffects* effects = controller ? &controller->Effects() : nullptr;
    const Transform& muzzle = firePos ? *firePos : transform();
    if (effects) {
        effects->DrawBulletMuzzleEffect(muzzle.position(), muzzle.forward());
        const Transform& shellPoint = ShellPos ? *ShellPos : transform();
        if (weaponType == kRifle || isSniper) {
            effects->DrawShellBulletEffect(shellPoint.position(), shellPoint.forward());
        } else {
            effects->DrawShellBulletShortGunEffect(shellPoint.position(), shellPoint.forward());
        }
    }
    if (soundEffect) {
        // Online guns keep the pitch the last reload left.
        if (isSniper || !isOnline) soundEffect->SetPitch(random.Range(0.8f, 1.0f));
        soundEffect->PlayOneShot(fireEffect);
    }

    const Vector3 origin = ShotOrigin();
    const FirstPersonAim* aim = Aim();
    // The aim point is found from the camera but the shot leaves from the weapon, so the direction
    // is taken from origin to target to make the two lines meet at what the player aims at.
    const Vector3 target = aim ? aim->TargetPoint() : origin + muzzle.forward() * kShotRange;
    const Vector3 direction = (target - origin).Normalized();
    const Vector3 spread = DrawSpread();
    // The ray below uses the direction returned by the visual bullet, spread included, so tracer
    // and damage follow one line. Without effects the same spread is applied to the direction
    // here.
    const Vector3 shot = effects
                             ? effects->DrawbBulletFPS(origin, direction, kBulletSpeed, spread)
                             : (Quaternion::LookRotation(direction) * Quaternion::Euler(spread)).Forward();

    if (const PhysicsScene* physics = PhysicsScene::Find(engine())) {
        if (const auto hit =
                physics->Raycast(origin, shot, kShotRange, kShotLayerMask, QueryTriggers::Collide)) {
            if (isOnline) {
                ResolveOnline(*hit);
            } else {
                ResolveOffline(*hit);
            }
        }
    }

    // The other devices get the direction after spread, not the aim direction, so their tracer can
    // follow this shot.
    if (isOnline && scriptPlayer)
        scriptPlayer->CallPunFire(origin, shot, isSniper ? kSniperTracerSpeed : kBulletSpeed);
    timeToFire = fireRate;
    bulletLeft -= 1;
    ReportBullets();
    if (isSniper) Invoke("ReadyToFire", kBoltDelaySeconds, [this] { ReadyToFire(); });

    // The kick comes last, after the aim point has been read, so it cannot bend the shot that
    // causes it.
    if (FirstPersonAim* shaker = Aim()) {
        if (isSniper) {
            shaker->ShakeCameraOnShot(isZoomIn ? CameraShake{0.05f, 0.01f, 0.002f, 0.0005f}
                                               : CameraShake{0.1f, 0.015f, 0.005f, 0.001f});
        } else {
            shaker->ShakeCameraOnShot(weaponType == kRifle ? CameraShake{0.12f, 0.02f, 0.007f, 0.001f}
                                                           : CameraShake{0.15f, 0.02f, 0.006f, 0.001f});
        }
    }
}

void FirearmBehaviour::HitChicken(const SceneRaycastHit& hit) {
    // The position is read before the object is destroyed, because the effect needs it afterwards.
    const Vector3 position = hit.gameObject->transform().position();
    Destroy(*hit.gameObject);
    if (CombatMatch* controller = Controller()) controller->Effects().DrawFlagEffect(position, hit.normal);
}

void FirearmBehaviour::ResolveOnline(const SceneRaycastHit& hit) {
    const std::string& tag = hit.gameObject->tag();
    if (tag == kChickenTag) {
        HitChicken(hit);
        return;
    }
    const bool isHead = tag == kEnemyHeadTag;
    if (!isHead && tag != kEnemyTag) return;  // the visual bullet marks the surface
    // The tagged collider may be a part such as the head, while the player component is looked up
    // on the root of its hierarchy.
    auto* body = hit.gameObject->transform().root().gameObject().GetComponent<TPSPlayerController>();
    if (!body) {
        LogWarning("Shot hit \"" + tag + "\" on '" + hit.gameObject->name() +
                   "' with no player body at its root");
        return;
    }
    // Read before the damage is delivered, so the effect is chosen from the health at impact: 25
    // on 100 hp draws a wound, 25 on 20 hp the lethal effect.
    const std::int32_t hp = body->Hp();
    const std::int32_t ownId = scriptPlayer ? scriptPlayer->PlayerId() : 0;
    const std::int32_t amount =
        isHead ? Multiply(damage, isSniper ? kSniperHeadMultiplier : kGunHeadMultiplier) : damage;
    if (CombatMatch* controller = Controller()) {
        ShotEffects& effects = controller->Effects();
        if (amount < hp) {
            effects.DrawBloodEffectHit(hit.point, hit.normal, true);
        } else if (isHead) {
            effects.DrawBloodEffectHeadshot(hit.point, hit.normal, true);
        } else {
            effects.DrawBloodEffect(hit.point, hit.normal, true);
        }
    }
    CombatNetwork* network = Network();
    if (!isHead) {
        // Every device, this one included, applies the body hit.
        if (network)
            network->SendCall(body->PlayerId(), kGetShotCall, ReceiverGroup::All,
                              {Value(amount), Value(ownId)});
        return;
    }
    // A head hit goes to the others only, because the direct call below applies it on this device;
    // sending it to all as well would count it twice here. That call also works when there is no
    // network service.
    if (network)
        network->SendCall(body->PlayerId(), kGetShotCall, ReceiverGroup::Others,
                          {Value(amount), Value(ownId)});
    body->GetShotByHead(amount, ownId);
}

void FirearmBehaviour::ResolveOffline(const SceneRaycastHit& hit) {
    const std::string& tag = hit.gameObject->tag();
    if (tag == kChickenTag) {
        HitChicken(hit);
        return;
    }
    const bool isHead = tag == kEnemyHeadTag;
    if (!isHead && tag != kEnemyTag) return;
    auto* target = hit.gameObject->transform().root().gameObject().GetComponent<OfflineTarget>();
    if (!target) {
        LogWarning("Offline shot hit \"" + tag + "\" on '" + hit.gameObject->name() +
                   "' with no enemy at its root");
        return;
    }
    std::int32_t amount = damage;
    if (!isSniper) {
        const Vector3 muzzle = firePos ? firePos->position() : transform().position();
        const float distance = Distance(muzzle, hit.gameObject->transform().position());
        // This replaces the weapon's damage rather than scaling it: at 9 units a hit deals 100 / 5
        // = 20, at 44 units 2.5 rounds to the even 2. At exactly 5 units the weapon's own damage
        // still holds.
        if (distance > kOfflineFalloffStart) amount = RoundHalfToEven(100.0f / (distance - 4.0f));
    }
    const std::int32_t hp = target->Hp();
    bool isWound = amount < hp;
    if (isHead && isSniper) {
        // Uses the weapon's base damage, since snipers have no falloff: 80 becomes 480.
        target->GetHit(Multiply(damage, kOfflineSniperHeadMultiplier), OfflineTarget::kSniperHeadHit);
        isWound = hp > kHeadShotBloodHp;
    } else if (isHead) {
        // The head factor applies after the falloff, so a hit at 9 units deals 20 * 4 = 80.
        target->GetHit(Multiply(amount, kOfflineGunHeadMultiplier), OfflineTarget::kGunHeadHit);
    } else {
        target->GetHit(amount, OfflineTarget::kBodyHit);
    }
    if (CombatMatch* controller = Controller()) {
        ShotEffects& effects = controller->Effects();
        if (isWound) {
            effects.DrawBloodEffectHit(hit.point, hit.normal, true);
        } else if (isHead) {
            effects.DrawBloodEffectHeadshot(hit.point, hit.normal, true);
        } else {
            effects.DrawBloodEffect(hit.point, hit.normal, true);
        }
    }
}

}  // namespace sf
