// Steering along corner paths (reaching, overshooting, finishing, paths too
// short to follow) and the danger indicators' choice, angle and arrow size.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "OfflineFixture.h"
#include "offline/EnemyAlertController.h"
#include "offline/SteerPathFollowCompac.h"

namespace sf::test {
namespace {

// Drives the steering component and the alert controller with transforms placed by hand, without a
// map or animation. The steering tests hand a body a list of corners, move it between updates and
// watch the current corner and the force. The alert tests connect a controller to two pivots with
// arrows and to an enemy list, call PickEnemies to choose, then step a frame so that the display
// follows the choice. Every test gets a fresh fixture and engine, so no objects carry over.
class SteeringTest : public ::testing::Test {
protected:
    SteerPathFollowCompac& Body(Vector3 position) {
        GameObject& object = engine.CreateGameObject("body");
        object.transform().SetPosition(position);
        return *object.AddComponent<SteerPathFollowCompac>();
    }
    Engine engine;
};

// The first corner is where the body already stands, so steering starts at index 1. At 9.7 the end
// is 0.3 away and counts as reached, which sets the point to -1 and clears the force so that the
// body does not keep pushing.
TEST_F(SteeringTest, TwoCornersAimAtTheSecondAndFinishThere) {
    SteerPathFollowCompac& steer = Body({0, 0, 0});
    steer.SetPath({{0, 0, 0}, {0, 0, 10}});
    EXPECT_EQ(steer.CurrentPoint(), 1);
    steer.ComputeSteerForce();
    EXPECT_NEAR(steer.SteerForce.z, 1, 1e-5f);
    steer.transform().SetPosition({0, 0, 9.7f});
    steer.ComputeSteerForce();
    EXPECT_TRUE(steer.FinishPath());
    EXPECT_EQ(steer.CurrentPoint(), -1);
    EXPECT_EQ(steer.SteerForce, Vector3::Zero());
}

// The body never comes near the corner: from (-2, 5.5) to (0, 5) is about 2.06. Advancing must
// therefore rest on having passed it. With a nearness test alone the body would turn back for it.
TEST_F(SteeringTest, OvershootingACornerSidewaysStillAdvances) {
    SteerPathFollowCompac& steer = Body({0, 0, 0});
    steer.SetPath({{0, 0, 0}, {0, 0, 5}, {5, 0, 5}});
    steer.ComputeSteerForce();
    // Passed beside the corner, 2 m to its side and beyond it.
    steer.transform().SetPosition({-2, 0, 5.5f});
    steer.ComputeSteerForce();
    EXPECT_EQ(steer.CurrentPoint(), 2);
    // The force already aims at the new corner in the same update. The offset is (7, -0.5), so its
    // normalized x is about 0.997.
    EXPECT_GT(steer.SteerForce.x, 0.9f);
    EXPECT_FALSE(steer.FinishPath());
}

// Corner 1 is 0.2 away and is reached by the first update. Corner 2, at 0.4, becomes the target
// and is not passed over in the same call.
TEST_F(SteeringTest, OneCornerAtATimeAndIdleWithoutAPath) {
    SteerPathFollowCompac& steer = Body({0, 0, 0});
    steer.ComputeSteerForce();
    EXPECT_EQ(steer.SteerForce, Vector3::Zero());
    steer.SetPath({{0, 0, 0}, {0, 0, 0.2f}, {0, 0, 0.4f}, {0, 0, 10}});
    steer.ComputeSteerForce();
    EXPECT_EQ(steer.CurrentPoint(), 2) << "at most one corner per update";
}

// A single corner gives no segment to follow, so it is treated like an empty path: point -1 and no
// force, although the corner lies some distance away.
TEST_F(SteeringTest, PathShorterThanTwoCornersGivesNoSteeringPoint) {
    SteerPathFollowCompac& steer = Body({0, 0, 0});
    steer.SetPath({{3, 0, 3}});
    EXPECT_EQ(steer.CurrentPoint(), -1);
    steer.ComputeSteerForce();
    EXPECT_EQ(steer.SteerForce, Vector3::Zero());
    steer.SetPath({});
    steer.ComputeSteerForce();
    EXPECT_EQ(steer.SteerForce, Vector3::Zero());
}

// The target corner is 5 higher, so a body that faced it fully would tilt upward. A forward x
// above 0.95 means the yaw has come within about 18 degrees of the corner in three seconds.
TEST_F(SteeringTest, TurnsOnlyItsYaw) {
    SteerPathFollowCompac& steer = Body({0, 0, 0});
    steer.SetPath({{0, 0, 0}, {10, 5, 0}});
    engine.RunFor(3, kFrame);
    const Vector3 forward = steer.transform().forward();
    EXPECT_NEAR(forward.y, 0, 1e-4f);
    EXPECT_GT(forward.x, 0.95f);
}

class AlertTest : public ::testing::Test {
protected:
    AlertTest() {
        camera.transform().SetPosition({0, 0, 0});
        // The pairs hold the addresses of the fixture's pointers, so the loop fills the members
        // themselves. Each arrow is a child of its pivot, which makes the positions and scales
        // checked later relative to that pivot.
        for (const auto& [pivot, arrow] : {std::pair{&pivot1, &arrow1}, std::pair{&pivot2, &arrow2}}) {
            *pivot = &engine.CreateGameObject("alert").transform();
            *arrow = &engine.CreateGameObject("arrow").transform();
            (*arrow)->SetParent(*pivot, false);
        }
        alert = engine.CreateGameObject("hud").AddComponent<EnemyAlertController>();
        alert->alert1 = pivot1;
        alert->alert2 = pivot2;
        alert->alertArrow1 = arrow1;
        alert->alertArrow2 = arrow2;
        // The controller gets the address of the list, so enemies added or cleared later are seen
        // at the next pick without wiring it again.
        alert->listEnemys = &enemies;
        alert->cameTrans = &camera.transform();
    }
    GameObject& Enemy(Vector3 position) {
        GameObject& enemy = engine.CreateGameObject("enemy");
        enemy.transform().SetPosition(position);
        // The list stores a reference that reads as null once the object is destroyed, not a raw
        // pointer that would dangle.
        enemies.push_back(enemy.ref());
        return enemy;
    }
    // Must stay above camera, whose initializer creates an object in it, because members are
    // initialized in the order of declaration.
    Engine engine;
    GameObject& camera = engine.CreateGameObject("camera");
    std::vector<ObjectRef<GameObject>> enemies;
    Transform *pivot1 = nullptr, *pivot2 = nullptr, *arrow1 = nullptr, *arrow2 = nullptr;
    EnemyAlertController* alert = nullptr;
};

// The order is by distance, not by arrival. The enemy at 5 takes the first indicator from the one
// at 30 that was added earlier, and the third, at 50, gets none.
TEST_F(AlertTest, ShowsOneIndicatorPerEnemyUpToTwo) {
    engine.StepFrame(kFrame);
    EXPECT_FALSE(pivot1->gameObject().activeSelf());
    EXPECT_FALSE(pivot2->gameObject().activeSelf());
    GameObject& far = Enemy({0, 0, 30});
    alert->PickEnemies();
    engine.StepFrame(kFrame);
    EXPECT_TRUE(pivot1->gameObject().activeSelf());
    EXPECT_FALSE(pivot2->gameObject().activeSelf());
    GameObject& near = Enemy({5, 0, 0});
    Enemy({0, 0, 50});
    alert->PickEnemies();
    EXPECT_EQ(alert->enemy1.Get(), &near);
    EXPECT_EQ(alert->enemy2.Get(), &far);
}

// The scale follows 0.4 / distance with a ceiling of 0.08: 10 gives 0.04, 8 gives 0.05 and 5 just
// meets the ceiling. At 2 the formula would give 0.2, so the ceiling applies.
TEST_F(AlertTest, ArrowScaleAndAngle) {
    struct Case {
        float distance, scale;
    };
    for (const Case& c : {Case{10, 0.04f}, Case{5, 0.08f}, Case{2, 0.08f}, Case{8, 0.05f}}) {
        enemies.clear();
        Enemy({c.distance, 0, 0});
        alert->PickEnemies();
        engine.StepFrame(kFrame);
        EXPECT_NEAR(arrow1->localScale().x, c.scale, 1e-5f) << c.distance;
        EXPECT_NEAR(arrow1->localPosition().x, 0.8f, 1e-4f) << "pointing sideways sits farthest out";
    }
    enemies.clear();
    Enemy({0, 0, 6});
    camera.transform().SetEulerAngles({0, 30, 0});
    alert->PickEnemies();
    engine.StepFrame(kFrame);
    // An enemy straight ahead stands at 90 degrees. Turning the camera 30 to the right moves it 30
    // to the left, giving 120. The arrow is then drawn in to 0.8 - 0.3 * 0.866, about 0.54.
    EXPECT_NEAR(pivot1->localEulerAngles().z, 120, 1e-2f);
    EXPECT_NEAR(arrow1->localPosition().x, 0.8f - 0.3f * std::abs(std::sin(120 * kDegreesToRadians)), 1e-4f);
}

// PickEnemies is not called here, so the first frame has to make the choice itself. Hiding is then
// part of the frame update, since an indicator that waited for the next pick would point at
// nothing for seconds.
TEST_F(AlertTest, HidesWhenItsEnemyIsGone) {
    GameObject& enemy = Enemy({3, 0, 0});
    engine.StepFrame(kFrame);
    ASSERT_TRUE(pivot1->gameObject().activeSelf());
    engine.Destroy(enemy);
    engine.StepFrame(kFrame);
    engine.StepFrame(kFrame);
    EXPECT_FALSE(pivot1->gameObject().activeSelf()) << "before the next pick, 3 s later";
}

}  // namespace
}  // namespace sf::test
