/*
 * Start does everything in one pass: it schedules the object's removal, plays a clip, then queries
 * a sphere once and handles each collider found. Objects that enter the sphere later are not
 * affected.
 */
#include "combat/ExplosionForce.h"

#include <utility>

#include "combat/CombatRandom.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsScene.h"
#include "platform/physics/Rigidbody.h"

namespace sf {

void ExplosionForce::AddExplosionForce(Rigidbody& body, float power, Vector3 center, float radius,
                                       float upwardsModifier) {
    const Vector3 position = body.transform().position();
    const float distance = Distance(position, center);
    // Rejecting a radius that is not positive also protects the division below. With power 200,
    // radius 5 and distance 2, the force is 200 * (1 - 0.4) = 120.
    if (!(radius > 0) || distance > radius) return;
    const Vector3 away = position - (center - Vector3::Up() * upwardsModifier);
    // A body exactly upwardsModifier below the centre has no direction to be pushed in.
    if (away.SqrMagnitude() <= 0) return;
    body.AddForce(away.Normalized() * (power * (1.0f - distance / radius)), ForceMode::Force);
}

void ExplosionForce::Start() {
    if (!myaudio) myaudio = GetComponent<AudioSource>();
    Destroy(gameObject(), waitTime);
    PlayClip();

    const Vector3 center = transform().position();
    for (Collider* collider :
         PhysicsScene::Of(engine()).OverlapSphere(center, radius, kAllLayers, QueryTriggers::Collide)) {
        if (Rigidbody* body = collider->attachedRigidbody())
            AddExplosionForce(*body, power, center, radius, kUpwardsModifier);
        for (Transform* at = &collider->transform(); at; at = at->parent()) {
            for (DamageReceiver* receiver : at->gameObject().GetComponents<DamageReceiver>())
                receiver->Damage(damage);
        }
    }
}

void ExplosionForce::PlayClip() {
    if (!myaudio || explodeSounds.empty()) return;
    myaudio->SetPitch(0.9f + 0.1f * CombatRandom::Shared().Range(0.0f, 1.0f));
    // One clip has nothing to alternate with; it simply plays.
    const int count = static_cast<int>(explodeSounds.size());
    // The swap below leaves the last played clip at index 0, which this range excludes; with three
    // clips the next pick is 1 or 2.
    const auto picked = count > 1 ? static_cast<std::size_t>(CombatRandom::Shared().Range(1, count)) : 0;
    myaudio->PlayOneShot(explodeSounds[picked]);
    std::swap(explodeSounds.front(), explodeSounds[picked]);
}

}  // namespace sf
