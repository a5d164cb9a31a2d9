/*
 * Both contact callbacks lead to Touch, which acts once, on the first object whose tag is a
 * surface or an enemy volume. Start must run before that contact, since the ray in Touch begins at
 * the position it records. The ray's hit then decides between a surface mark and blood.
 */
#include "combat/BulletBehaviour.h"

#include "combat/CombatMatch.h"
#include "combat/ShotEffects.h"
#include "combat/SurfaceTag.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Services.h"
#include "platform/physics/PhysicsScene.h"

namespace sf {
namespace {

bool IsLandingTag(std::string_view tag) {
    return SurfaceOfTag(tag).has_value() || tag == kEnemyTag || tag == kEnemyHeadTag;
}

}  // namespace

void BulletBehaviour::Start() { startPos = transform().position(); }

void BulletBehaviour::OnCollisionEnter(const Collision& collision) {
    if (collision.gameObject) Touch(*collision.gameObject);
}

void BulletBehaviour::OnTriggerEnter(GameObject& other) { Touch(other); }

void BulletBehaviour::Touch(const GameObject& other) {
    // A bullet can report several contacts before it is gone; the flag keeps the later ones from
    // drawing a second mark.
    if (hasLanded || !IsLandingTag(other.tag())) return;
    hasLanded = true;
    Destroy(gameObject());

    const PhysicsScene* physics = PhysicsScene::Find(engine());
    CombatMatch* match = Services::Has<CombatMatch>() ? Services::Get<CombatMatch>() : nullptr;
    // The bullet is already marked for destruction, so without physics or a match it disappears
    // and leaves no mark.
    if (!physics || !match) return;
    // The mark lands where the line of fire meets the first surface, not where
    // the bullet's own collider first touched.
    const auto hit = physics->Raycast(startPos, transform().forward(), kLineOfFireLength, kShotLayerMask,
                                      QueryTriggers::Collide);
    if (!hit) return;
    const std::string& tag = hit->gameObject->tag();
    if (const auto surface = SurfaceOfTag(tag)) {
        match->Effects().DrawSurfaceHitEffect(*surface, hit->point, hit->normal, isLocal);
    } else if (!isLocal && (tag == kEnemyTag || tag == kEnemyHeadTag)) {
        match->Effects().DrawBloodEffectHit(hit->point, hit->normal, false);
    }
}

}  // namespace sf
