// Ray casts, overlaps and the rejection of bad input by the physics world.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "base/Log.h"
#include "platform/physics/PhysicsWorld.h"

namespace sf {
namespace {

// Asks a PhysicsWorld for ray hits and overlaps and feeds it bad input. No step succeeds here, so
// the answers follow from the poses the bodies were given when added. Most tests share a row of
// bodies along +z, built anew for each of them, so a test may disable or remove a body freely.
// What a query finds is decided by its layer mask, its trigger setting and a body to ignore. The
// last test uses a triangle mesh instead of the row.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The half extents of 0.5 put the near face half a unit before the centre: a box at z = 5 is first
// hit at 4.5. The id is passed on unchecked, so a refused description shows up as BodyId::None.
BodyId AddBox(PhysicsWorld& world, Vector3 position, int layer, std::string tag, std::uint64_t handle = 0) {
    BodyDescription description;
    description.shape = CollisionShape::Box({0.5f, 0.5f, 0.5f});
    description.position = position;
    description.layer = layer;
    description.tag = std::move(tag);
    description.userHandle = handle;
    return world.AddBody(description);
}

// Three boxes in a row along +z: a hit volume, a wall on the ground layer, a
// box on the default layer, and a trigger in front of them all.
class RowOfBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        head = AddBox(world, {0, 0, 5}, kHitVolumeLayer, "EnemyHead", 7);
        wall = AddBox(world, {0, 0, 10}, kGroundLayer, "Brick");
        crate = AddBox(world, {0, 0, 15}, kDefaultLayer, "Wood");
        BodyDescription trigger;
        trigger.shape = CollisionShape::Sphere(0.5f);
        trigger.position = {0, 0, 2};
        trigger.isTrigger = true;
        // The trigger shares its layer with the head, so when a shot passes it, the reason is that
        // it is a trigger and not the mask.
        trigger.layer = kHitVolumeLayer;
        zone = world.AddBody(trigger);
    }
    PhysicsWorld world;
    BodyId head, wall, crate, zone;
};

TEST_F(RowOfBoxes, ClosestHitHonoursTheLayerMaskAndSkipsTriggers) {
    // The ray crosses the trigger between z = 1.5 and 2.5 and has to go on to the head's near face
    // at 4.5.
    const auto shot = world.Raycast({0, 0, 0}, {0, 0, 1}, 100, {kShotLayerMask});
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->collider.body, head);
    EXPECT_EQ(shot->collider.tag, "EnemyHead");
    EXPECT_EQ(shot->collider.userHandle, 7u);
    EXPECT_NEAR(shot->distance, 4.5f, 1e-3f);
    EXPECT_NEAR(shot->point.z, 4.5f, 1e-3f);
    // The normal points back towards the start of the ray.
    EXPECT_NEAR(shot->normal.z, -1.0f, 1e-3f);

    const auto ground = world.Raycast({0, 0, 0}, {0, 0, 1}, 100, {kGroundLayerMask});
    ASSERT_TRUE(ground);
    EXPECT_EQ(ground->collider.body, wall);

    const auto withTriggers = world.Raycast({0, 0, 0}, {0, 0, 1}, 100, {kAllLayers, QueryTriggers::Collide});
    ASSERT_TRUE(withTriggers);
    // The same ray now stops at the trigger, the nearest of all four bodies.
    EXPECT_EQ(withTriggers->collider.body, zone);

    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 4, {kShotLayerMask})) << "shorter than the first box";
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, -1}, 100)) << "nothing behind";
    // The shot mask covers both the head and the wall, so with the head ignored the wall is next.
    EXPECT_EQ(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, {kShotLayerMask, QueryTriggers::Ignore, head})
                  ->collider.body,
              wall)
        << "the ignored body is passed through";
}

TEST_F(RowOfBoxes, AllHitsComeNearestFirstAndOncePerCollider) {
    // The direction has length 2 on purpose: the distance to the crate must still come out as 15 -
    // 0.5 = 14.5 world units, not half of that.
    const auto everything = world.RaycastAll({0, 0, 0}, {0, 0, 2}, 100);
    ASSERT_EQ(everything.size(), 3u);
    EXPECT_EQ(everything[0].collider.body, head);
    EXPECT_EQ(everything[1].collider.body, wall);
    EXPECT_EQ(everything[2].collider.body, crate);
    EXPECT_NEAR(everything[2].distance, 14.5f, 1e-3f);

    const auto shots = world.RaycastAll({0, 0, 0}, {0, 0, 1}, 100, {kShotLayerMask});
    // The crate's layer is not in the shot mask, which leaves the head and the wall.
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[1].collider.body, wall);
}

TEST_F(RowOfBoxes, SphereOverlapFindsEachColliderOnceByMask) {
    // The sphere reaches from z = 5.3 to 9.7. The head ends at 5.5 and the wall begins at 9.5, so
    // each is overlapped by only 0.2, while the crate is out of reach.
    const auto near = world.OverlapSphere({0, 0, 7.5f}, 2.2f);
    ASSERT_EQ(near.size(), 2u);
    EXPECT_EQ(near[0].body, head);
    EXPECT_EQ(near[1].body, wall);

    const auto hitVolumes = world.OverlapSphere({0, 0, 7.5f}, 2.2f, {kHitVolumeLayerMask});
    ASSERT_EQ(hitVolumes.size(), 1u);
    EXPECT_EQ(hitVolumes[0].body, head);

    // This sphere lies wholly inside the trigger and touches nothing else.
    EXPECT_TRUE(world.OverlapSphere({0, 0, 2}, 0.2f).empty()) << "triggers are skipped unless asked for";
    EXPECT_EQ(world.OverlapSphere({0, 0, 2}, 0.2f, {kAllLayers, QueryTriggers::Collide}).size(), 1u);
}

TEST_F(RowOfBoxes, DisabledAndRemovedBodiesAreNotFound) {
    ASSERT_TRUE(world.SetEnabled(head, false));
    EXPECT_EQ(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, {kShotLayerMask})->collider.body, wall);
    // Enabled again before the removal, so that the second miss can come only from RemoveBody.
    ASSERT_TRUE(world.SetEnabled(head, true));
    world.RemoveBody(head);
    EXPECT_FALSE(world.HasBody(head));
    EXPECT_EQ(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, {kShotLayerMask})->collider.body, wall);
}

TEST_F(RowOfBoxes, BadInputIsLoggedAndChangesNothing) {
    const Vector3 nanVector{kNaN, 0, 0};
    // Infinity is not NaN, so a test for NaN alone would let this direction through.
    const Vector3 infinite{0, std::numeric_limits<float>::infinity(), 0};
    BodyDescription badSize;
    badSize.shape = CollisionShape::Box({kNaN, 1, 1});
    // Taken before the calls, to show afterwards that no refused body was added.
    const std::size_t bodies = world.BodyCount();

    // Each call must be refused (false / empty / None) and log one error.
    const std::pair<const char*, std::function<bool()>> cases[] = {
        {"ray from NaN",
         [&] {
             return !world.Raycast(nanVector, {0, 0, 1}, 100);
         }},
        {"ray towards NaN",
         [&] {
             return !world.Raycast({0, 0, 0}, nanVector, 100);
         }},
        {"zero direction",
         [&] {
             // All components are finite, yet a zero vector has no direction to normalise.
             return !world.Raycast({0, 0, 0}, {0, 0, 0}, 100);
         }},
        {"NaN length",
         [&] {
             return !world.Raycast({0, 0, 0}, {0, 0, 1}, kNaN);
         }},
        {"all hits towards infinity",
         [&] {
             return world.RaycastAll({0, 0, 0}, infinite, 100).empty();
         }},
        {"overlap at NaN", [&] { return world.OverlapSphere(nanVector, 1).empty(); }},
        {"overlap NaN radius",
         [&] {
             return world.OverlapSphere({0, 0, 5}, kNaN).empty();
         }},
        {"overlap negative radius",
         [&] {
             return world.OverlapSphere({0, 0, 5}, -1).empty();
         }},
        {"sweep towards NaN",
         [&] {
             return !world.SphereCast({0, 0, 0}, 0.1f, nanVector, 10);
         }},
        {"body at NaN", [&] { return AddBox(world, nanVector, 0, "Ground") == BodyId::None; }},
        {"layer 32",
         [&] {
             return AddBox(world, {0, 0, 0}, 32, "Ground") == BodyId::None;
         }},
        {"NaN size", [&] { return world.AddBody(badSize) == BodyId::None; }},
        {"pose at NaN", [&] { return !world.SetPose(wall, nanVector, Quaternion::Identity()); }},
        {"NaN rotation",
         [&] {
             // The position is the one the wall already has, so the rotation is the only reason to
             // refuse.
             return !world.SetPose(wall, {0, 0, 10}, Quaternion{kNaN, 0, 0, 1});
         }},
        {"NaN step", [&] { return !world.Step(kNaN); }},
        {"zero step", [&] { return !world.Step(0); }},
    };
    for (const auto& [name, call] : cases) {
        // A new capture for each case counts its errors alone; a case that logs twice or not at
        // all is reported under its own name.
        LogCapture capture;
        EXPECT_TRUE(call()) << name;
        EXPECT_EQ(capture.Errors().size(), 1u) << name;
    }

    // The world still answers as before.
    EXPECT_EQ(world.BodyCount(), bodies);
    // Compared exactly, because the two refused poses must not have moved the wall at all.
    EXPECT_EQ(world.Position(wall), (Vector3{0, 0, 10}));
    EXPECT_EQ(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, {kShotLayerMask})->collider.body, head);
}

TEST(PhysicsMeshTest, RayHitsATriangleMeshFloorFromAbove) {
    PhysicsWorld world;
    BodyDescription floor;
    // Four corners at y = 0 and six indices make two triangles that share the diagonal from corner
    // 0 to corner 2.
    floor.shape = CollisionShape::TriangleMesh({{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}},
                                               {0, 2, 1, 0, 3, 2});
    floor.layer = kGroundLayer;
    floor.tag = "Ground";
    ASSERT_NE(world.AddBody(floor), BodyId::None);
    // x = z = 1 lies right on that shared diagonal, so the ray must not slip through between the
    // triangles.
    const auto hit = world.Raycast({1, 5, 1}, {0, -1, 0}, 10, {kGroundLayerMask});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 5.0f, 1e-3f);
    // Only the size is compared; the test accepts a normal that points up or down.
    EXPECT_NEAR(std::fabs(hit->normal.y), 1.0f, 1e-3f);
}

}  // namespace
}  // namespace sf
