/*
 * Drives an animator through controllers loaded from the test fixtures and checks what comes out:
 * state changes, clip events, root motion, bone poses and load errors. Each test builds a small
 * body with MakeBody, sets parameters and then steps the engine, because most parameter changes
 * take effect only when a frame runs. The recorder on the same object hears the events with the
 * engine's time. The animation library is shared by the process, so the fixture empties it on both
 * sides of a test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/animation/AnimationLibrary.h"
#include "platform/animation/Animator.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace sf {
namespace {

// Writes down the clip events its object's animator raises, with the time they came.
class EventRecorder : public Component {
public:
    std::vector<std::pair<std::string, float>> heard;
    void OnAnimationEvent(std::string_view name) override {
        // The name arrives as a view, so it is copied into a string that stays valid after the
        // call.
        heard.emplace_back(std::string(name), engine().time().time);
    }
};

class AnimatorControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        AnimationLibrary::Shared().Clear();
        // GoogleTest builds a new fixture, and with it a new engine, for each test, so the root
        // has to be set every time before a controller is loaded.
        engine.resources().SetRoot(SQUADFALL_TEST_DIR "/fixtures");
    }
    void TearDown() override { AnimationLibrary::Shared().Clear(); }

    // The object names matter: they give the bone path "Hips/Arm" below the body, which the pose
    // test looks up. Each call points the recorder field at the newest body, so a test that makes
    // two bodies hears the second through it.
    Animator& MakeBody(const std::string& controller = "Animation/Body") {
        GameObject& body = engine.CreateGameObject("body");
        GameObject& hips = engine.CreateGameObject("Hips");
        hips.transform().SetParent(&body.transform(), false);
        GameObject& arm = engine.CreateGameObject("Arm");
        arm.transform().SetParent(&hips.transform(), false);
        recorder = body.AddComponent<EventRecorder>();
        Animator* animator = body.AddComponent<Animator>();
        animator->SetController(controller);
        return *animator;
    }

    Engine engine;
    EventRecorder* recorder = nullptr;
};

TEST_F(AnimatorControllerTest, ConditionsExitTimesAndTriggersMoveTheStateMachine) {
    Animator& animator = MakeBody();
    ASSERT_NE(animator.controllerData(), nullptr);
    EXPECT_EQ(animator.CurrentState(), "Idle");
    EXPECT_EQ(animator.GetInteger("State"), 2) << "declared defaults are set";

    animator.SetFloat("Speed", 1);
    engine.StepFrame(0.1f);
    EXPECT_EQ(animator.CurrentState(), "Walk");
    animator.SetFloat("Speed", 0);
    engine.StepFrame(0.1f);
    EXPECT_EQ(animator.CurrentState(), "Idle");

    animator.SetTrigger("IsAttack");
    engine.StepFrame(0.1f);
    EXPECT_EQ(animator.CurrentState(), "Idle") << "the trigger alone is not enough while State is 2";
    // The trigger is not set again. It stayed pending through the frame in which State was still
    // 2, so the new State completes the condition.
    animator.SetInteger("State", 4);
    engine.StepFrame(0.1f);
    EXPECT_EQ(animator.CurrentState(), "Attack");
    EXPECT_FALSE(animator.IsTriggerSet("IsAttack")) << "the transition used the trigger";

    // The 1 s attack clip plays at speed 2: it leaves at its exit time after 0.5 s.
    engine.RunFor(0.4f, 0.1f);
    // The two checks bracket the exit at 0.5 s: still attacking after 0.4 s, back in Idle after
    // 0.6 s.
    EXPECT_EQ(animator.CurrentState(), "Attack");
    engine.RunFor(0.2f, 0.1f);
    EXPECT_EQ(animator.CurrentState(), "Idle");
}

TEST_F(AnimatorControllerTest, EventsReachTheObjectsComponentsOncePerPass) {
    Animator& animator = MakeBody();
    animator.Play("Attack");  // 1 s clip at speed 2: events at 0.125 s and 0.375 s of play
    engine.RunFor(0.6f, 0.05f);
    // The 0.6 s run is longer than the whole 0.5 s pass, so a third entry here would mean that an
    // event was raised twice.
    ASSERT_EQ(recorder->heard.size(), 2u);
    EXPECT_EQ(recorder->heard[0].first, "OnAttack");
    EXPECT_EQ(recorder->heard[1].first, "OffAttack");
    // Events are stamped with the time of the frame that raises them. With 0.05 s frames the
    // measured gap can be one frame off 0.25 s, hence the tolerance of just over a frame.
    EXPECT_NEAR(recorder->heard[1].second - recorder->heard[0].second, 0.25f, 0.051f);

    recorder->heard.clear();
    animator.SetFloat("Speed", 1);
    engine.RunFor(3.05f, 0.1f);  // walks at speed 1: a step each second of the looping clip
    int steps = 0;
    for (const auto& [name, at] : recorder->heard) steps += name == "Step";
    EXPECT_EQ(steps, 3);

    // A frame that spans several passes of the clip raises each of them.
    recorder->heard.clear();
    animator.SetFloat("Speed", 10);
    // Speed also scales the walk: 0.3 s at speed 10 is 3 s of a one-second clip, so one frame has
    // three steps to raise.
    engine.StepFrame(0.3f);
    EXPECT_EQ(recorder->heard.size(), 3u);
}

TEST_F(AnimatorControllerTest, RootMotionMovesTheBodyAlongItsOwnAxesAndFinalStatesStay) {
    Animator& animator = MakeBody();
    animator.applyRootMotion = true;
    animator.transform().SetEulerAngles({0, 90, 0});  // facing +x
    animator.SetFloat("Speed", 1);
    engine.StepFrame(0.01f);  // enters Walk (a 0.2 s fade from Idle, which has no root motion)
    // The body faces +x, so forward motion must show in x and leave z near zero. Two units a
    // second for one second give 2; a fade that rises evenly over 0.2 s would cost about 0.2 of
    // that, well inside the limits below.
    engine.RunFor(1.0f, 0.01f);
    const Vector3 moved = animator.transform().position();
    EXPECT_GT(moved.x, 1.6f) << "2 units/s forward for about a second, less the fade-in";
    EXPECT_LT(moved.x, 2.05f);
    EXPECT_NEAR(moved.z, 0, 1e-3f);

    animator.SetBool("isDead", true);
    engine.StepFrame(0.01f);
    EXPECT_EQ(animator.CurrentState(), "Death");
    animator.SetTrigger("IsAttack");
    animator.SetInteger("State", 4);
    // Three seconds is twice the length of the death clip, so the check below also shows that its
    // motion is applied once and not again after the end.
    engine.RunFor(3, 0.1f);
    EXPECT_EQ(animator.CurrentState(), "Death") << "no transition leaves a final state";
    // The death clip pulls the body back by 0.75 units over its 1.5 s.
    EXPECT_NEAR(animator.transform().position().x, moved.x - 0.75f, 0.05f);

    // The capture starts here so that it counts only the error from playing an unknown state. That
    // call must leave the current state as it was.
    LogCapture capture;
    animator.Play("Fly");
    EXPECT_EQ(capture.Errors().size(), 1u);
    EXPECT_EQ(animator.CurrentState(), "Death");
}

TEST_F(AnimatorControllerTest, PoseTurnsTheNamedBonesAndBlendsAFade) {
    Animator& animator = MakeBody();
    Transform* arm = animator.transform().Find("Hips/Arm");
    ASSERT_NE(arm, nullptr);
    engine.RunFor(1.0f, 0.1f);  // Idle keys the arm to 10 degrees at 1 s
    // The bones are read only after an explicit ApplyPose, which writes the animator's current
    // pose to the transforms.
    animator.ApplyPose();
    EXPECT_NEAR(arm->localEulerAngles().x, 10, 0.5f);

    animator.SetFloat("Speed", 1);
    engine.StepFrame(0.1f);  // into Walk (arm at 90) with a 0.2 s fade
    engine.StepFrame(0.1f);  // half-way through the fade
    animator.ApplyPose();
    const float halfway = arm->localEulerAngles().x;
    // An even blend of 10 and 90 degrees is 50. The wide limits allow for where in the fade the
    // frame lands, but exclude either pose alone.
    EXPECT_GT(halfway, 30);
    EXPECT_LT(halfway, 70);
    engine.RunFor(0.3f, 0.1f);
    animator.ApplyPose();
    EXPECT_NEAR(arm->localEulerAngles().x, 90, 0.5f);
}

TEST_F(AnimatorControllerTest, BrokenFilesAreRefusedOrLoadWithoutTheirBadEntries) {
    {
        LogCapture capture;
        Animator& animator = MakeBody("Animation/Broken");
        ASSERT_NE(animator.controllerData(), nullptr) << "one usable layer is enough";
        std::string log;
        // The errors are joined into one text so that the checks do not depend on their order.
        for (const std::string& line : capture.Errors()) log += line + "\n";
        EXPECT_NE(log.find("/clips/1: no such clip set"), std::string::npos) << log;
        EXPECT_NE(log.find("/parameters/Odd: unknown parameter type"), std::string::npos) << log;
        EXPECT_NE(log.find("/layers/0/states/Run/clip: no clip \"Sprint\""), std::string::npos) << log;
        EXPECT_NE(log.find("/layers/0/transitions/0/when/0: unknown parameter \"Sped\""), std::string::npos) << log;
        EXPECT_NE(log.find("/layers/0/transitions/1/to: unknown state \"Nowhere\""), std::string::npos) << log;
        EXPECT_NE(log.find("/layers/0/transitions/2: a transition needs a condition or an exit time"),
                  std::string::npos)
            << log;
        // All three transitions in the fixture are bad, so none is left and even a high Speed
        // cannot move the machine out of Idle.
        EXPECT_TRUE(animator.controllerData()->layers[0].transitions.empty());
        animator.SetFloat("Speed", 5);
        engine.RunFor(1, 0.1f);
        EXPECT_EQ(animator.CurrentState(), "Idle");
    }
    {
        LogCapture capture;
        EXPECT_EQ(AnimationLibrary::Shared().ClipSetAt(engine.resources(), "Animation/NotJson"), nullptr);
        ASSERT_EQ(capture.Errors().size(), 1u);
        EXPECT_NE(capture.Errors()[0].find("NotJson.clips.json:4:"), std::string::npos) << capture.Errors()[0];
    }
    {
        LogCapture capture;
        GameObject& body = engine.CreateGameObject("headless");
        Animator* animator = body.AddComponent<Animator>();
        EXPECT_FALSE(animator->SetController("Animation/../Secrets"));
        EXPECT_FALSE(animator->SetController("Animation/Absent"));
        // One error for each refused path: the one that climbs with ".." and the one with no file.
        EXPECT_EQ(capture.Errors().size(), 2u);
        animator->Play("Anything");  // without a controller the animator stays headless
        EXPECT_EQ(animator->CurrentState(), "Anything");
    }
}

}  // namespace
}  // namespace sf
