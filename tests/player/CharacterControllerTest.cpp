// The capsule character controller in the walkable scene: speed on flat ground,
// walls, slopes, steps, jumping and landing, and no tunnelling at long steps.
#include <gtest/gtest.h>

#include <cmath>

#include "WalkableScene.h"
#include "platform/character/CharacterController.h"
#include "platform/engine/Engine.h"

namespace sf {
namespace {

constexpr float kFrame = 0.02f;

// Puts a capsule at the given foot position and runs half a second before the test body starts, so
// checks begin after the first contact with the ground.
struct Walker {
    explicit Walker(Vector3 foot, EngineSettings settings = {}) : engine(settings), scene(engine) {
        GameObject& body = engine.CreateGameObject("Walker");
        body.transform().SetPosition(foot);
        controller = body.AddComponent<CharacterController>();
        // Settle onto the ground.
        engine.RunFor(0.5f, kFrame);
    }
    Vector3 foot() const { return controller->transform().position(); }
    // Sets the velocity once and lets the controller carry it through all the steps. It is not
    // cleared afterwards, so a later run continues the walk unless a new velocity is set.
    void Walk(Vector3 planarVelocity, float seconds, float frame = kFrame) {
        // The vertical speed is passed back unchanged, otherwise starting a walk would cancel a
        // fall or a jump.
        const float vy = controller->velocity().y;
        controller->SetVelocity({planarVelocity.x, vy, planarVelocity.z});
        engine.RunFor(seconds, frame);
    }

    // Declared before the scene because the scene's constructor takes it, and members are built in
    // this order.
    Engine engine;
    test::WalkableScene scene;
    CharacterController* controller = nullptr;
};

TEST(CharacterControllerTest, StandsOnTheFloorAndWalksAtItsVelocity) {
    Walker walker({0, 0.3f, -10});
    EXPECT_TRUE(walker.controller->isGrounded());
    EXPECT_NEAR(walker.foot().y, 0.0f, 0.05f);
    walker.Walk({0, 0, 4.5f}, 2.0f);
    // 4.5 units a second for 2 s is 9 units, from z = -10 to -1.
    EXPECT_NEAR(walker.foot().z, -10.0f + 9.0f, 0.15f);
    EXPECT_NEAR(walker.foot().y, 0.0f, 0.05f);
    EXPECT_TRUE(walker.controller->isGrounded());
}

TEST(CharacterControllerTest, StopsAtAWallAndSlidesAlongIt) {
    Walker walker({-3, 0.05f, -2});
    walker.Walk({-4, 0, 1}, 2.0f);
    // The nearest the foot can come to the wall: its middle, plus half of its 0.1 thickness, plus
    // the capsule's radius.
    const float limit = test::WalkableScene::kWallX + 0.05f + walker.controller->radius;
    EXPECT_GT(walker.foot().x, limit - 0.01f);
    EXPECT_LT(walker.foot().x, limit + 0.1f);
    // The part of the walk along the wall is kept.
    EXPECT_NEAR(walker.foot().z, 0.0f, 0.2f);
}

TEST(CharacterControllerTest, ClimbsAWalkableRampButNotASteepSlope) {
    using test::WalkableScene;
    Walker ramp({WalkableScene::kRampLane, 0.05f, 0});
    ramp.Walk({0, 0, 3}, 2.0f);
    const float z = ramp.foot().z;
    // Makes sure the walk got well up the ramp, because the height formula below says little near
    // the ramp's start.
    ASSERT_GT(z, 4.0f);
    // The expected height is the horizontal distance from the ramp's start times the tangent of
    // its angle.
    EXPECT_NEAR(ramp.foot().y,
                (z - WalkableScene::kRampStartZ) * std::tan(WalkableScene::kRampDegrees * kDegreesToRadians),
                0.12f);
    EXPECT_TRUE(ramp.controller->isGrounded());
    // Standing still on the ramp: no sinking and no sliding.
    const Vector3 resting = ramp.foot();
    // A zero walk also replaces the 3 units a second left over from the climb.
    ramp.Walk({}, 1.0f);
    EXPECT_NEAR(Distance(ramp.foot(), resting), 0.0f, 0.02f);

    Walker steep({WalkableScene::kSteepLane, 0.05f, 0});
    steep.Walk({0, 0, 3}, 2.0f);
    // Pushing a little way onto the slope's foot is tolerated. Unhindered, the walk would reach z
    // = 6.
    EXPECT_LT(steep.foot().y, 0.6f);
    EXPECT_LT(steep.foot().z, 3.0f);
}

TEST(CharacterControllerTest, WalksDownTheRampWithoutLeavingItAndSlidesOffASteepSlope) {
    using test::WalkableScene;
    Walker ramp({WalkableScene::kRampLane, 2.2f, 8});
    ASSERT_TRUE(ramp.controller->isGrounded());
    ramp.controller->SetVelocity({0, 0, -3});
    // 50 frames are one second, so the walk covers 3 units, from z = 8 to about 5. Checking the
    // ground contact in each frame catches short hops that a check at the end would miss.
    for (int i = 0; i < 50; ++i) {
        ramp.engine.StepFrame(kFrame);
        ASSERT_TRUE(ramp.controller->isGrounded()) << "step " << i;
    }
    EXPECT_LT(ramp.foot().z, 5.5f);

    // Put down halfway up the 60° slope, the capsule ends at its foot.
    Walker steep({WalkableScene::kSteepLane, 3.2f, 3.6f});
    steep.engine.RunFor(2.0f, kFrame);
    EXPECT_NEAR(steep.foot().y, 0.0f, 0.05f);
    EXPECT_LT(steep.foot().z, WalkableScene::kRampStartZ);
}

TEST(CharacterControllerTest, ClimbsStairsButNotALedgeAboveItsStepHeight) {
    using test::WalkableScene;
    Walker stairs({WalkableScene::kStairsLane, 0.05f, 0});
    stairs.Walk({0, 0, 3}, 2.5f);
    EXPECT_GT(stairs.foot().z, 5.0f);
    // The height at the top of the stairs; a walker stuck on a lower step fails here.
    EXPECT_NEAR(stairs.foot().y, 1.5f, 0.05f);

    Walker ledge({WalkableScene::kLedgeLane, 0.05f, 0});
    ledge.Walk({0, 0, 3}, 2.0f);
    EXPECT_LT(ledge.foot().z, 2.0f);
    EXPECT_NEAR(ledge.foot().y, 0.0f, 0.05f);
}

TEST(CharacterControllerTest, JumpsUnderGravityAndLands) {
    Walker walker({0, 0.05f, -10});
    walker.controller->AddVelocityChange({0, 4.5f, 0});
    float highest = 0;
    // 100 frames are 2 s. The flight takes about 2 * 4.5 / 9.81 = 0.92 s, so there is time left to
    // land and rest.
    for (int i = 0; i < 100; ++i) {
        walker.engine.StepFrame(kFrame);
        highest = std::max(highest, walker.foot().y);
        if (i == 5) {
            EXPECT_FALSE(walker.controller->isGrounded());
        }
    }
    // v² / 2g
    EXPECT_NEAR(highest, 4.5f * 4.5f / (2 * 9.81f), 0.1f);
    EXPECT_TRUE(walker.controller->isGrounded());
    EXPECT_NEAR(walker.foot().y, 0.0f, 0.05f);
    // Landing has to clear the falling speed completely, or it would build up while the capsule
    // stands.
    EXPECT_EQ(walker.controller->velocity().y, 0.0f);
}

TEST(CharacterControllerTest, NeverPassesAThinWallAtLongSteps) {
    EngineSettings slow;
    // The physics step is lengthened together with the frame; with a short physics step a long
    // frame could be split into small, harmless moves.
    slow.fixedDeltaTime = 0.2f;
    Walker walker({-2, 0.05f, 0}, slow);
    // 6 units a step against a wall 0.1 thick.
    walker.Walk({-30, 0, 0}, 2.0f, 0.2f);
    EXPECT_GT(walker.foot().x, test::WalkableScene::kWallX);
    // And a fall from high up lands on the floor instead of passing it.
    walker.controller->transform().SetPosition({0, 40, -10});
    // 60 units a second is at least 12 units a step before gravity adds more, far thicker than any
    // contact margin.
    walker.controller->SetVelocity({0, -60, 0});
    walker.engine.RunFor(2.0f, 0.2f);
    EXPECT_NEAR(walker.foot().y, 0.0f, 0.05f);
}

TEST(CharacterControllerTest, RefusesNonFiniteMoves) {
    Walker walker({0, 0.05f, -10});
    const Vector3 before = walker.foot();
    // One NaN that got into the velocity would spread to the position at the next step and stay
    // there.
    walker.controller->SetVelocity({NAN, 0, 0});
    // A refused move reports 0 and leaves the foot where it was.
    EXPECT_EQ(walker.controller->Move({INFINITY, 0, 0}), 0.0f);
    walker.engine.RunFor(0.2f, kFrame);
    EXPECT_NEAR(Distance(walker.foot(), before), 0.0f, 0.01f);
}

}  // namespace
}  // namespace sf
