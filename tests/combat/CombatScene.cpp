/*
 * Builds the world the combat tests run in. The constructor resets the shared combat state and
 * fills the match's effect templates with factories, which create their objects only when combat
 * calls them. Tests then add bodies and boxes, run frames, and count what was spawned by looking
 * up tags.
 */
#include "CombatScene.h"

#include "combat/BulletBehaviour.h"
#include "combat/PeerFaults.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsScene.h"
#include "platform/physics/Rigidbody.h"

namespace sf::test {
namespace {

// Effects carry their name as their tag too, so a test can count them.
ObjectTemplate Named(std::string name) {
    // The name is captured by value because the factory runs long after this call has returned.
    return [name](Engine& engine) {
        GameObject& effect = engine.CreateGameObject(name);
        effect.SetTag(name);
        return &effect;
    };
}

// The component type decides whose bullet this is. The collider is a trigger and gravity is off,
// and no tag is set here, unlike the effects and shells.
template <class Bullet>
ObjectTemplate BulletTemplate(std::string name) {
    return [name](Engine& engine) {
        GameObject& bullet = engine.CreateGameObject(name);
        bullet.AddComponent<Collider>(CollisionShape::Sphere(0.05f), Vector3{}, true);
        bullet.AddComponent<Rigidbody>()->SetUseGravity(false);
        bullet.AddComponent<Bullet>();
        return &bullet;
    };
}

// Unlike a bullet, a shell has a solid collider and leaves its body's gravity setting alone.
ObjectTemplate ShellTemplate(std::string name) {
    return [name](Engine& engine) {
        GameObject& shell = engine.CreateGameObject(name);
        shell.SetTag(name);
        shell.AddComponent<Collider>(CollisionShape::Box({0.01f, 0.01f, 0.02f}));
        shell.AddComponent<Rigidbody>();
        return &shell;
    };
}

}  // namespace

CombatScene::CombatScene() {
    // Both objects are shared across scenes, so a fixed seed and cleared faults keep one test from
    // affecting the next.
    CombatRandom::Shared().Seed(1234);
    PeerFaults::Shared().Clear();
    EffectTemplates& templates = match.effects.templates;
    templates.ownShotBullet = BulletTemplate<BulletController>("OwnBullet");
    templates.otherShotBullet = BulletTemplate<TPSBulletController>("OtherBullet");
    templates.BulletMuzzleEffect = Named("BulletMuzzleEffect");
    templates.TPSBulletMuzzleEffect = Named("TPSBulletMuzzleEffect");
    templates.ShellBulletEffect = ShellTemplate("ShellBulletEffect");
    templates.ShellBulletShortGunEffect = ShellTemplate("ShellBulletShortGunEffect");
    templates.BloodEffectsHit = Named("BloodEffectsHit");
    templates.BloodEffectsBody = Named("BloodEffectsBody");
    templates.BloodEffectsHeadshot = Named("BloodEffectsHeadshot");
    templates.BloodEffectsSmall = Named("BloodEffectsSmall");
    const char* const surfaces[] = {"Ground", "Wood", "Metal", "BrickWall", "Glass", "Sand", "Rubby"};
    // The bound is the template array's size, so the name list needs at least as many entries.
    // Index 2 gives "MetalHitEffect" and "MetalDecalEffect".
    for (std::size_t i = 0; i < templates.surfaces.size(); ++i) {
        templates.surfaces[i] = {Named(std::string(surfaces[i]) + "HitEffect"),
                                 Named(std::string(surfaces[i]) + "DecalEffect")};
    }
    templates.FlagEffect = Named("FlagEffect");
    PhysicsScene::Of(engine);
}

CombatScene::~CombatScene() = default;

// Matches the tag, not the object name, so an untagged object is not counted.
int CombatScene::Count(const std::string& name) const {
    return static_cast<int>(engine.FindGameObjectsWithTag(name).size());
}

TPSPlayerController& CombatScene::AddRemoteBody(std::int32_t viewId, Vector3 feet, std::int32_t hpMax) {
    GameObject& root = engine.CreateGameObject("Body" + std::to_string(viewId));
    root.SetTag("Enemy");
    root.SetLayer(9);
    root.transform().SetPositionAndRotation(feet, Quaternion::Euler(0, 180, 0));
    GameObject& head = engine.CreateGameObject("Head" + std::to_string(viewId));
    head.SetTag("EnemyHead");
    head.SetLayer(9);
    // The head is a separate object so that a hit on it reports its own tag. As a child it follows
    // the root, its sphere spanning 1.55 to 1.95 above the feet.
    head.transform().SetParent(&root.transform(), false);
    head.transform().SetLocalPosition({0, 1.75f, 0});
    auto* body = root.AddComponent<TPSPlayerController>();
    body->bodyCollider =
        root.AddComponent<Collider>(CollisionShape::Capsule(0.35f, 1.6f), Vector3{0, 0.8f, 0}, true);
    body->headCollider = head.AddComponent<Collider>(CollisionShape::Sphere(0.2f), Vector3{}, true);
    body->SetHpMax(hpMax);
    body->SetPlayerId(viewId);
    body->SetPlayerName("Player" + std::to_string(viewId));
    // Time passes for the whole scene, so objects added earlier age too. The extra frame carries
    // the clock past the end of the protection.
    engine.RunFor(TPSPlayerController::kSpawnProtectionSeconds + kFrame, kFrame);
    return *body;
}

// Sizes are half extents: a centre at y = -0.5 with a half height of 0.5 puts the top at 0.
GameObject& CombatScene::AddBox(const std::string& tag, Vector3 center, Vector3 halfExtents, int layer) {
    GameObject& box = engine.CreateGameObject(tag + "Box");
    box.SetTag(tag);
    box.SetLayer(layer);
    box.transform().SetPosition(center);
    box.AddComponent<Collider>(CollisionShape::Box(halfExtents));
    return box;
}

}  // namespace sf::test
