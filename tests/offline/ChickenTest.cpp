// Chickens: six waypoints 60 degrees apart on their circle, state changes every
// 5 to 9.9 s among idle, eat and walk (always eating after a walk), and walking
// at 0.25 units per second between the waypoints without leaving the circle.
#include <gtest/gtest.h>

#include <cmath>

#include "OfflineFixture.h"
#include "offline/ChickenController.h"
#include "offline/OfflineRandom.h"
#include "platform/animation/Animation.h"

namespace sf::test {
namespace {

TEST(ChickenTest, WaypointsStatesAndWalks) {
    // A fixed seed makes the run repeatable, so the counts and distances checked at the end do not
    // vary.
    OfflineRandom::Shared().Seed(21);
    Engine engine;
    GameObject& object = engine.CreateGameObject("Chicken");
    object.transform().SetPosition({3, 0, -2});
    auto* clips = object.AddComponent<Animation>();
    for (const char* clip : {"Idle_1", "Idle_2", "Eat", "Walk"}) clips->AddClip({clip, 1, true});
    auto* chicken = object.AddComponent<ChickenController>();
    // Set before the first frame, after which the waypoints are expected to lie 2 units from the
    // start position.
    chicken->Radius = 2;
    engine.StepFrame(kFrame);

    EXPECT_GE(chicken->timeToNextState, 5.0f);
    EXPECT_LE(chicken->timeToNextState, 9.9f);
    for (std::size_t i = 0; i < chicken->ListPosToRun.size(); ++i) {
        const Vector3 point = chicken->ListPosToRun[i];
        EXPECT_NEAR(Distance(point, {3, 0, -2}), 2, 1e-4f);
        // The remainder closes the ring, so the last point is compared with the first. The chord
        // for 60 degrees is 2 * 2 * sin(30°) = 2, equal to the radius.
        const Vector3 next = chicken->ListPosToRun[(i + 1) % chicken->ListPosToRun.size()];
        EXPECT_NEAR(Distance(point, next), 2, 1e-3f) << "60 degrees apart on a radius of 2";
    }
    EXPECT_EQ(chicken->targetPos, chicken->ListPosToRun[0]);

    int previousState = chicken->state;
    int walks = 0, changes = 0;
    float farthest = 0;
    std::string previousClip;
    // 36000 frames, ten minutes at 60 a second. With at most 9.9 s per state that is about 60
    // choices.
    for (int frame = 0; frame < 60 * 600; ++frame) {
        engine.StepFrame(kFrame);
        farthest = std::max(farthest, Distance(object.transform().position(), {3, 0, -2}));
        const std::string& clip = clips->PlayingClip();
        // Choosing the same state and clip again goes unseen here, so the count below asks for
        // only 40 changes.
        if (clip != previousClip || chicken->state != previousState) {
            // States above 2 are the walking ones, as the isWalking check below confirms.
            if (previousState > 2 && chicken->state != previousState) {
                EXPECT_EQ(chicken->state, 2) << "eats after a walk";
            }
            if (chicken->state > 2) ++walks;
            ++changes;
            EXPECT_EQ(chicken->isWalking, chicken->state > 2);
            previousClip = clip;
            previousState = chicken->state;
        }
    }
    EXPECT_GT(walks, 3);
    EXPECT_GT(changes, 40);
    EXPECT_LT(farthest, 2.3f) << "stays on its circle";
    EXPECT_GT(farthest, 0.5f) << "it did walk";
}

}  // namespace
}  // namespace sf::test
