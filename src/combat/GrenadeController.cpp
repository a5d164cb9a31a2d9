/*
 * Runs a grenade from fuse to removal. Start schedules Explosion, which acts once, plays the
 * effects and walks the hit volumes in range, choosing a handler by tag and mode. Online, damage
 * falls with distance and goes out as a remote call; offline, the enemy takes a fixed amount
 * directly.
 */
#include "combat/GrenadeController.h"

#include <cmath>
#include <limits>

#include "combat/BasePlayerController.h"
#include "combat/CombatMatch.h"
#include "combat/CombatNetwork.h"
#include "combat/OfflineTarget.h"
#include "combat/ShotEffects.h"
#include "combat/SurfaceTag.h"
#include "platform/audio/AudioSource.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Services.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsScene.h"
#include "platform/physics/Rigidbody.h"

namespace sf {

// Twice the damage divided by the distance, rounded: 100 at distance 4 gives 50, if
// kClosestDistance is no more than 4. That floor also keeps the divisor from reaching zero, and a
// non-finite distance counts as closest. The clamp comes before the cast because converting an
// out-of-range double to an integer is undefined.
std::int32_t GrenadeController::BlastDamage(std::int32_t damage, float distance) {
    const double d = std::isfinite(distance) ? std::max(distance, kClosestDistance) : kClosestDistance;
    const double amount = std::nearbyint(2.0 * static_cast<double>(damage) / d);
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(std::clamp(amount, kMin, kMax));
}

void GrenadeController::Start() {
    Invoke("Explosion", kFuseSeconds, [this] { Explosion(); });
}

void GrenadeController::Explosion() {
    // The object stays for kRemoveSeconds after the blast, so a second call in that time would
    // hurt everyone again.
    if (hasExploded) return;
    hasExploded = true;
    const Vector3 center = transform().position();
    if (soundEffect) soundEffect->Play();
    if (!expEffectTemplate.empty()) {
        if (GameObject* effect = engine().Instantiate(expEffectTemplate, center, Quaternion::Identity()))
            Destroy(*effect, kEffectSeconds);
    }
    if (model) {
        Destroy(*model);
        model = nullptr;
    }

    // Hit volumes are triggers. Objects hurt or removed here are destroyed at
    // the end of the frame, so the colliders found stay valid through the walk.
    for (Collider* collider : PhysicsScene::Of(engine()).OverlapSphere(center, range, kHitVolumeLayerMask,
                                                                       QueryTriggers::Collide)) {
        GameObject& object = collider->gameObject();
        // Both the tag and the name must match; other volumes tagged as enemy are passed over.
        if (object.tag() == kEnemyTag && object.name() == kBodyName) {
            if (isOnline) {
                HurtOnline(object, Distance(center, object.transform().position()));
            } else {
                HurtOffline(object);
            }
        } else if (isOnline && object.tag() == kChickenTag) {
            KillChicken(object);
        }
    }

    if (Rigidbody* body = GetComponent<Rigidbody>()) {
        // Stops the object where it exploded until it is removed.
        body->SetVelocity({});
        body->SetIsKinematic(true);
    }
    Destroy(gameObject(), kRemoveSeconds);
}

// The volume touched gives the distance, but the player is found at the root of its hierarchy,
// whose PlayerId addresses the call.
void GrenadeController::HurtOnline(GameObject& touched, float distance) {
    auto* body = touched.transform().root().gameObject().GetComponent<BasePlayerController>();
    if (!body) {
        LogWarning("Grenade reached '" + touched.name() + "' with no player body at its root");
        return;
    }
    if (!Services::Has<CombatNetwork>()) return;
    Services::Get<CombatNetwork>()->SendCall(body->PlayerId(), kGetShotCall, ReceiverGroup::All,
                                             {Value(BlastDamage(damage, distance)), Value(playerId)});
}

void GrenadeController::HurtOffline(GameObject& touched) {
    auto* target = touched.transform().root().gameObject().GetComponent<OfflineTarget>();
    if (!target) {
        LogWarning("Offline grenade reached '" + touched.name() + "' with no enemy at its root");
        return;
    }
    target->GetHit(GrenadeOfflineController::kOfflineDamage, OfflineTarget::kGrenadeHit);
}

void GrenadeController::KillChicken(GameObject& chicken) {
    const Vector3 position = chicken.transform().position();
    if (Services::Has<CombatMatch>())
        Services::Get<CombatMatch>()->Effects().DrawFlagEffect(position, Vector3::Up());
    Destroy(chicken);
}

}  // namespace sf
