/*
 * Builds the fixture map, lets its surface bake on the first frame, then asks the mesh for paths,
 * nearest points and rays and compares the answers with the map's known measurements. Most tests
 * share a set-up that builds the scene, steps one frame and fetches the navigation from Services,
 * in that order. The last two call the baker directly, to show that the number of workers does not
 * change the tiles and that unusable settings give no mesh.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "NavigationFixture.h"
#include "base/Log.h"
#include "platform/engine/Services.h"
#include "platform/navigation/DetourNavigation.h"
#include "platform/navigation/NavMeshBaker.h"
#include "platform/navigation/Navigation.h"

namespace sf {
namespace {

using test::kEastOfWall;
using test::kOnBlock;
using test::kOnPlatform;
using test::kWestOfWall;

class NavMeshBakeTest : public ::testing::Test {
protected:
    // The frame has to run before the lookup, because the surface bakes and registers in its
    // Start. A missing service becomes null here, so a failed bake stops at the assertion and the
    // test body does not run.
    void SetUp() override {
        surface = &test::BuildFixtureScene(engine);
        engine.StepFrame(0.02f);
        navigation = Services::Has<Navigation>() ? Services::Get<Navigation>() : nullptr;
        ASSERT_NE(navigation, nullptr);
    }

    // Owns the scene that surface points into, so the raw pointers below are good only while the
    // surface's object exists.
    Engine engine;
    NavMeshSurface* surface = nullptr;
    Navigation* navigation = nullptr;
};

// Leaves height out, since baked heights may sit slightly off the real floor and the tests check y
// separately with wider tolerances.
float HorizontalDistance(Vector3 a, Vector3 b) { return Vector3{a.x - b.x, 0, a.z - b.z}.Magnitude(); }

TEST_F(NavMeshBakeTest, SurfaceRegistersItsMeshAsTheSceneNavigation) {
    EXPECT_EQ(navigation, surface->navigation());
    EXPECT_FALSE(surface->wasLoadedFromCache());
}

TEST_F(NavMeshBakeTest, PathAroundTheWallGoesThroughTheGap) {
    NavMeshPath path;
    ASSERT_TRUE(navigation->CalculatePath(kWestOfWall, kEastOfWall, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    ASSERT_GE(path.corners.size(), 3u);  // the straight line is blocked, so it bends
    EXPECT_LT(HorizontalDistance(path.corners.front(), kWestOfWall), 0.05f);
    EXPECT_LT(HorizontalDistance(path.corners.back(), kEastOfWall), 0.05f);
    // Every leg that crosses the wall's line crosses it inside the gap (z 8..12).
    for (std::size_t i = 1; i < path.corners.size(); ++i) {
        const Vector3 a = path.corners[i - 1], b = path.corners[i];
        // A leg with both ends on one side cannot cross the wall's line. Skipping it also keeps
        // b.x - a.x from being zero in the division below.
        if ((a.x < 0) == (b.x < 0)) continue;
        // Interpolates z where the leg meets x = 0. From (-1, 8) to (1, 10) in x and z this gives
        // 8 + 2 * 1 / 2 = 9, inside the gap.
        const float z = a.z + (b.z - a.z) * (0 - a.x) / (b.x - a.x);
        EXPECT_GT(z, 8.0f);
        EXPECT_LT(z, 12.0f);
    }
    // Corners keep the agent's radius off the wall's ends.
    for (const Vector3& corner : path.corners) {
        // Only corners this close to x = 0 are turns around a wall end. The gap's 8..12 shrinks by
        // 0.3 on each side, a little less than the agent's clearance, to allow for rounding to
        // cells.
        if (std::abs(corner.x) < 0.6f) {
            EXPECT_TRUE(corner.z > 8.3f && corner.z < 11.7f) << corner.z;
        }
    }
}

TEST_F(NavMeshBakeTest, PathClimbsTheRampOntoThePlatform) {
    NavMeshPath path;
    ASSERT_TRUE(navigation->CalculatePath(kEastOfWall, kOnPlatform, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    EXPECT_NEAR(path.corners.back().y, 1.5f, 0.25f);
    // It walks up the ramp (x 8..12, south of the platform), not up the platform's side.
    const bool usesRamp = std::any_of(path.corners.begin(), path.corners.end(),
                                      [](Vector3 c) { return c.z < -10.5f && c.x > 7.5f && c.x < 12.5f; });
    EXPECT_TRUE(usesRamp);
}

TEST_F(NavMeshBakeTest, UnreachableBlockTopGivesPartialPathEndingAtItsFoot) {
    NavMeshPath path;
    // A partial path still returns true, so callers must read the status to learn that the target
    // was not reached.
    ASSERT_TRUE(navigation->CalculatePath(kWestOfWall, kOnBlock, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
    ASSERT_GE(path.corners.size(), 2u);
    const Vector3 end = path.corners.back();
    EXPECT_NEAR(end.y, 0, 0.25f);  // on the floor beside the block
    // Half the block's 4 m side, 0.4 of clearance and 0.8 to spare: the end lies within 3.2 m of
    // the block's centre.
    EXPECT_LT(HorizontalDistance(end, kOnBlock), 2 + 0.4f + 0.8f);
}

TEST_F(NavMeshBakeTest, EndsOffTheSurfaceGiveNoPath) {
    NavMeshPath path;
    // Filled beforehand so that the checks below prove a failed query clears a path that is being
    // reused.
    path.corners = {kWestOfWall};
    EXPECT_FALSE(navigation->CalculatePath({100, 0, 100}, kEastOfWall, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
    EXPECT_TRUE(path.corners.empty());
    // The height is 50 m below the floor, so the search for an end point must be limited
    // vertically as well as sideways.
    EXPECT_FALSE(navigation->CalculatePath(kWestOfWall, {0, -50, 0}, path));
}

TEST_F(NavMeshBakeTest, SamplePositionFindsTheNearestWalkablePoint) {
    const auto above = navigation->SamplePosition({5, 1, 5}, 2);
    ASSERT_TRUE(above);
    EXPECT_NEAR(above->position.y, 0, 0.2f);
    EXPECT_NEAR(above->position.x, 5, 0.05f);
    EXPECT_NEAR(above->distance, 1, 0.2f);

    // Inside the wall: the nearest walkable point keeps the agent's radius off it.
    const auto inWall = navigation->SamplePosition({0, 0, -5}, 2);
    ASSERT_TRUE(inWall);
    EXPECT_GT(std::abs(inWall->position.x), 0.5f);

    EXPECT_FALSE(navigation->SamplePosition({100, 0, 100}, 2));
}

TEST_F(NavMeshBakeTest, OnlyStaticNonTriggerSolidsOfTheWorldLayerAreBaked) {
    // The floor under the decoration (layer 0) and the trigger stays walkable.
    for (const Vector3 point : {Vector3{-10, 0, -10}, Vector3{-10, 0, 0}}) {
        // Both shapes are 1 m high and 3 m wide. Had one been baked, the nearest surface would be
        // 1 m up or 1.5 m to the side, beyond the 0.5 m search, and the sample would be empty.
        const auto hit = navigation->SamplePosition(point, 0.5f);
        ASSERT_TRUE(hit) << point.x << "," << point.z;
        EXPECT_LT(hit->distance, 0.2f);
    }
}

TEST_F(NavMeshBakeTest, RaycastStopsAtTheWall) {
    const auto blocked = navigation->Raycast(kWestOfWall, kEastOfWall);
    ASSERT_TRUE(blocked);
    EXPECT_TRUE(blocked->hit);
    // The wall's face is at x = -0.2, and another 0.4 of clearance stops the ray near -0.6.
    EXPECT_NEAR(blocked->position.x, -0.6f, 0.25f);

    const auto open = navigation->Raycast(kWestOfWall, {-5, 0, 5});
    ASSERT_TRUE(open);
    EXPECT_FALSE(open->hit);
    EXPECT_NEAR(open->position.z, 5, 0.05f);

    // Tiles are 25.6 m from the floor's corner (-20, -20): these cross a tile edge at 5.6.
    for (const auto& [from, to] : {std::pair{Vector3{-5, 0, -15}, Vector3{-5, 0, 15}},
                                   std::pair{Vector3{2, 0, -18}, Vector3{18, 0, -18}}}) {
        // Both lines are free of solids: x = -5 runs clear of the block, and z = -18 passes south
        // of the ramp's foot at -16. A hit could only come from the seam between tiles.
        const auto across = navigation->Raycast(from, to);
        ASSERT_TRUE(across);
        EXPECT_FALSE(across->hit) << across->position.x << "," << across->position.z;
    }
}

TEST_F(NavMeshBakeTest, DestroyingTheSurfaceWithdrawsTheNavigation) {
    engine.Destroy(surface->gameObject());
    engine.StepFrame(0.02f);
    EXPECT_FALSE(Services::Has<Navigation>());
}

TEST(NavMeshBakeFailureTest, SceneWithoutSolidsLogsAndRegistersNothing) {
    Engine engine;
    engine.CreateGameObject("Environment").AddComponent<NavMeshSurface>();
    // Has to exist before the frame runs, because the message is logged during the surface's
    // Start.
    LogCapture log;
    engine.StepFrame(0.02f);
    EXPECT_FALSE(Services::Has<Navigation>());
    const auto lines = log.Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("not baked: no walkable solids") != std::string::npos;
    }));
}

}  // namespace
}  // namespace sf

namespace sf {
namespace {

// The cache relies on a bake being a function of its inputs, however many workers share the tiles.
TEST(NavMeshBakerTest, BakeIsTheSameOnOneOrManyWorkers) {
    Engine engine;
    NavMeshSurface& surface = test::BuildFixtureScene(engine);
    NavMeshBakeSettings settings = surface.bakeSettings();
    settings.tileCells = 32;  // many tiles for the workers to share
    const NavMeshGeometry geometry = CollectWalkableSolids(engine);
    const NavMeshBakeResult one = BakeNavMesh(geometry, settings, 1);
    const NavMeshBakeResult many = BakeNavMesh(geometry, settings, 4);
    ASSERT_TRUE(one.mesh && many.mesh);
    // Makes sure there is enough work to share; with a handful of tiles the comparison would prove
    // little.
    ASSERT_GT(one.mesh->tiles.size(), 20u);
    ASSERT_EQ(one.mesh->tiles.size(), many.mesh->tiles.size());
    // Compares by index, so the order of the tiles must not depend on which worker finishes first.
    for (std::size_t i = 0; i < one.mesh->tiles.size(); ++i) {
        EXPECT_EQ(one.mesh->tiles[i].x, many.mesh->tiles[i].x);
        EXPECT_EQ(one.mesh->tiles[i].y, many.mesh->tiles[i].y);
        EXPECT_EQ(one.mesh->tiles[i].bytes, many.mesh->tiles[i].bytes);
    }
}

TEST(NavMeshBakerTest, SettingsOutsideWhatRecastCanBakeAreRefused) {
    NavMeshGeometry floor;
    floor.AddShape(CollisionShape::Box({5, 0.1f, 5}), {}, Quaternion::Identity());
    // Each call starts from default settings, so a refusal is owed to the one value changed. The
    // first call changes nothing and shows that the floor itself can be baked.
    const auto bake = [&floor](auto change) {
        NavMeshBakeSettings settings;
        change(settings);
        return BakeNavMesh(floor, settings);
    };
    EXPECT_TRUE(bake([](NavMeshBakeSettings&) {}).mesh);
    EXPECT_FALSE(bake([](NavMeshBakeSettings& s) { s.cellSize = 0; }).mesh);
    EXPECT_FALSE(bake([](NavMeshBakeSettings& s) { s.agentHeight = -1; }).mesh);
    EXPECT_FALSE(bake([](NavMeshBakeSettings& s) { s.agentMaxSlope = 120; }).mesh);
    EXPECT_FALSE(bake([](NavMeshBakeSettings& s) { s.cellHeight = 0.001f; }).mesh);
    // A floor too small for the agent after its radius is taken off the edges: nothing walkable.
    NavMeshGeometry tiny;
    // The sizes are half extents, so this is a 0.6 m square; taking 0.3 m or more off every edge
    // leaves no area.
    tiny.AddShape(CollisionShape::Box({0.3f, 0.1f, 0.3f}), {}, Quaternion::Identity());
    EXPECT_NE(BakeNavMesh(tiny, {}).error.find("nothing walkable"), std::string::npos);
}

}  // namespace
}  // namespace sf
