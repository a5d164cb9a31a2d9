// Colliders and rigid bodies on engine objects: the scene's world, the fixed
// step, transforms written both ways and contacts delivered to components.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsScene.h"
#include "platform/physics/Rigidbody.h"

namespace sf {
namespace {

// Builds small scenes of engine objects with Collider and Rigidbody components and checks that
// physics and transforms agree. During a frame, transforms changed by a test move their bodies,
// simulated bodies write their poses back to the transforms, and contacts are handed to components
// such as this recorder. A ray cast after moving a transform without a frame needs SyncTransforms
// first. The recorder notes the name of the other object, so the owner of the list tells which
// side was informed.
struct ContactRecorder : Component {
    void OnCollisionEnter(const Collision& c) override { Add("enter", c.gameObject); }
    void OnCollisionExit(const Collision& c) override { Add("exit", c.gameObject); }
    void OnTriggerEnter(GameObject& other) override { Add("trigger-enter", &other); }
    void OnTriggerExit(GameObject& other) override { Add("trigger-exit", &other); }
    void Add(const std::string& kind, GameObject* other) { events.push_back(kind + " " + other->name()); }
    std::vector<std::string> events;
};

// The object gets no Rigidbody, so it stays where it is. Its top face is at y = 0, as the box has
// a half height of 0.5 and its centre is at -0.5.
GameObject& MakeFloor(Engine& engine) {
    GameObject& floor = engine.CreateGameObject("Floor");
    floor.SetTag("Ground");
    floor.SetLayer(kGroundLayer);
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<Collider>(CollisionShape::Box({20, 0.5f, 20}));
    return floor;
}

TEST(PhysicsSceneTest, DynamicBodyMovesItsTransformAndReportsTheContactToBothObjects) {
    Engine engine;
    GameObject& floor = MakeFloor(engine);
    // Both recorders are in place before the first frame, otherwise the single enter event could
    // be missed.
    auto* floorEvents = floor.AddComponent<ContactRecorder>();
    GameObject& crate = engine.CreateGameObject("Crate");
    crate.transform().SetPosition({0, 3, 0});
    crate.AddComponent<Collider>(CollisionShape::Box({0.25f, 0.25f, 0.25f}));
    auto* body = crate.AddComponent<Rigidbody>();
    auto* crateEvents = crate.AddComponent<ContactRecorder>();
    ASSERT_NE(PhysicsScene::Find(engine), nullptr);

    engine.RunFor(0.5f, 0.02f);
    // Half a second of fall covers about 1.23, which leaves the crate near y = 1.77 at a speed of
    // about 4.9.
    EXPECT_LT(crate.transform().position().y, 2.0f);
    EXPECT_LT(body->velocity().y, -3.0f);
    engine.RunFor(2.5f, 0.02f);
    EXPECT_NEAR(crate.transform().position().y, 0.25f, 0.05f);
    // The exact list also rules out a bounce, which would add an exit and a second enter.
    EXPECT_EQ(crateEvents->events, std::vector<std::string>{"enter Floor"});
    EXPECT_EQ(floorEvents->events, std::vector<std::string>{"enter Crate"});

    // Game code teleporting the object moves the body.
    crate.transform().SetPosition({5, 3, 0});
    engine.StepFrame(0.02f);
    // The new x must survive the frame; the body's old pose may not be written back over it.
    EXPECT_NEAR(crate.transform().position().x, 5.0f, 1e-3f);
    EXPECT_EQ(crateEvents->events.back(), "exit Floor");
}

TEST(PhysicsSceneTest, MovedCollidersAreFoundWhereTheirObjectIsAfterASync) {
    Engine engine;
    GameObject& target = engine.CreateGameObject("Target");
    target.SetLayer(kHitVolumeLayer);
    target.SetTag("Enemy");
    GameObject& head = engine.CreateGameObject("Head");
    head.transform().SetParent(&target.transform());
    head.transform().SetLocalPosition({0, 1.6f, 0});
    head.SetLayer(kHitVolumeLayer);
    head.SetTag("EnemyHead");
    // The offset lifts the capsule's centre to 0.7, so it spans y = 0 to 1.4, and a ray at 1.6 can
    // meet only the head.
    target.AddComponent<Collider>(CollisionShape::Capsule(0.3f, 1.4f), Vector3{0, 0.7f, 0});
    head.AddComponent<Collider>(CollisionShape::Sphere(0.2f));
    PhysicsScene& physics = PhysicsScene::Of(engine);

    // No frame has run yet: colliders can be found as soon as they are added.
    auto hit = physics.Raycast({0, 1.6f, -5}, {0, 0, 1}, 100, kShotLayerMask);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject, &head);
    EXPECT_EQ(physics.Raycast({0, 0.7f, -5}, {0, 0, 1}, 100, kShotLayerMask)->gameObject, &target);

    // Only the parent is moved, and the head has to follow through the hierarchy.
    target.transform().SetPosition({3, 0, 0});
    // Without this call the queries could still answer from the old poses, as no frame runs in
    // between.
    physics.SyncTransforms();
    EXPECT_FALSE(physics.Raycast({0, 1.6f, -5}, {0, 0, 1}, 100, kShotLayerMask));
    EXPECT_EQ(physics.Raycast({3, 1.6f, -5}, {0, 0, 1}, 100, kShotLayerMask)->gameObject, &head);

    head.SetActive(false);
    EXPECT_FALSE(physics.Raycast({3, 1.6f, -5}, {0, 0, 1}, 100, kShotLayerMask))
        << "an inactive head is not hit";
    // The head's lowest point, at y = 1.4, is within this radius, so the count would be 2 if the
    // inactive head were still found.
    EXPECT_EQ(physics.OverlapSphere({3, 0.7f, 0}, 1).size(), 1u);
}

TEST(PhysicsSceneTest, TriggerCollidersReportEnterAndExitOnTheFixedStep) {
    Engine engine;
    GameObject& zone = engine.CreateGameObject("Zone");
    zone.transform().SetPosition({0, 0, 3});
    zone.AddComponent<Collider>(CollisionShape::Box({1, 1, 1}), Vector3{}, true);
    auto* zoneEvents = zone.AddComponent<ContactRecorder>();
    GameObject& ball = engine.CreateGameObject("Ball");
    ball.AddComponent<Collider>(CollisionShape::Sphere(0.2f));
    auto* body = ball.AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    body->SetVelocity({0, 0, 5});
    // At 5 units per second the ball ends near z = 7.5, past the zone, which it overlaps from z =
    // 1.8 to 4.2.
    engine.RunFor(1.5f, 0.02f);
    EXPECT_EQ(zoneEvents->events, (std::vector<std::string>{"trigger-enter Ball", "trigger-exit Ball"}));
    EXPECT_NEAR(body->velocity().z, 5.0f, 1e-3f);
}

TEST(PhysicsSceneTest, ChildCollidersMoveWithTheirRigidBodyAndNeverPushIt) {
    Engine engine;
    GameObject& root = engine.CreateGameObject("Corpse");
    root.transform().SetPosition({0, 3, 0});
    root.AddComponent<Collider>(CollisionShape::Capsule(0.35f, 1.6f), Vector3{0, 0.8f, 0});
    GameObject& head = engine.CreateGameObject("Head");
    head.transform().SetParent(&root.transform(), false);
    head.transform().SetLocalPosition({0, 1.55f, 0});  // overlaps the capsule top
    head.AddComponent<Collider>(CollisionShape::Sphere(0.2f));
    // The root's body also takes in the collider of its child. As two separate bodies, the
    // overlapping head and capsule would push each other apart.
    auto* body = root.AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    engine.RunFor(1, 0.02f);
    EXPECT_NEAR(root.transform().position().y, 3.0f, 1e-4f) << "its own head does not push it";

    body->SetVelocity({2, 0, 0});
    engine.RunFor(1, 0.02f);
    PhysicsScene& physics = PhysicsScene::Of(engine);
    physics.SyncTransforms();
    // After one second the root is at x = 2, so the head's centre is at y = 3 + 1.55. At this
    // height the head reaches z = -0.2 and the capsule's rounded top only about -0.18, so the head
    // is hit first.
    const auto hit = physics.Raycast({2, 4.55f, -5}, {0, 0, 1}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject, &head) << "the head collider follows the body";

    // A kinematic body follows its transform and pushes what it meets.
    body->SetIsKinematic(true);
    GameObject& ball = engine.CreateGameObject("Ball");
    // The ball's near side is at x = 2.95 and the capsule's side at 2.35, a gap of 0.6 or about 15
    // moves of 0.04.
    ball.transform().SetPosition({3.2f, 3.8f, 0});
    ball.AddComponent<Collider>(CollisionShape::Sphere(0.25f));
    ball.AddComponent<Rigidbody>()->SetUseGravity(false);
    for (int i = 0; i < 25; ++i) {
        root.transform().SetPosition(root.transform().position() + Vector3{0.04f, 0, 0});
        engine.StepFrame(0.02f);
    }
    EXPECT_NEAR(root.transform().position().x, 3.0f, 1e-3f);
    // The capsule's side ends at x = 3.35, which puts the ball's centre near 3.6 or further.
    EXPECT_GT(ball.transform().position().x, 3.4f);
}

TEST(PhysicsSceneTest, TheWorldDiesWithItsScene) {
    Engine engine;
    // The second scene creates nothing, so any world found after loading it would be a leftover of
    // the first.
    engine.SetBuildList({{"Map", [](Engine& e) { MakeFloor(e); }}, {"Home", [](Engine&) {}}});
    ASSERT_TRUE(engine.LoadScene("Map"));
    engine.StepFrame(0.02f);
    PhysicsScene* physics = PhysicsScene::Find(engine);
    ASSERT_NE(physics, nullptr);
    // A collider without a Rigidbody counts as a body too. This pointer must not be used once the
    // other scene is loaded.
    EXPECT_EQ(physics->world().BodyCount(), 1u);
    ASSERT_TRUE(engine.LoadScene("Home"));
    engine.StepFrame(0.02f);
    EXPECT_EQ(PhysicsScene::Find(engine), nullptr);
    engine.StepFrame(0.02f);  // stepping without a world is fine
}

}  // namespace
}  // namespace sf
