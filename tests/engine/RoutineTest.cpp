/*
 * Steps an Engine by hand in 0.1 s frames and checks what coroutines and delayed calls on a
 * component did, and in which frame. Routines append text such as "real@3" to a list on their
 * component, delayed calls append to a list in the test, and the number is the engine's frame
 * count at that moment. Time passes only in StepFrame, so a test starts the work, steps a known
 * number of frames and then reads the list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Log.h"
#include "platform/engine/Engine.h"

namespace sf {
namespace {

// Writes the frame number at each step of its routines.
class Waiter : public Component {
public:
    std::vector<std::string> steps;
    bool isReady = false;

    void Note(const std::string& what) {
        steps.push_back(what + "@" + std::to_string(engine().time().frameCount));
    }

    Routine Seconds(float seconds) {
        Note("begin");
        co_await WaitForSeconds(seconds);
        Note("scaled");
    }
    Routine RealSeconds(float seconds) {
        co_await WaitForSecondsRealtime(seconds);
        Note("real");
    }
    Routine Frames() {
        co_await NextFrame();
        Note("frame1");
        co_await NextFrame();
        Note("frame2");
    }
    Routine Inner() {
        Note("inner");
        co_await WaitForSeconds(0.1f);
        Note("inner-done");
    }
    // Awaiting Inner holds this routine until Inner has run to its end, so "outer-done" follows
    // "inner-done". The predicate reads isReady through this, so the component has to outlive the
    // waiting routine.
    Routine Outer() {
        co_await Inner();
        Note("outer-done");
        co_await WaitUntil([this] { return isReady; });
        Note("ready");
    }
    // The first wait moves the throw out of StartCoroutine and into a later frame.
    Routine Throws() {
        co_await NextFrame();
        throw std::runtime_error("boom");
    }
};

class RoutineTest : public ::testing::Test {
protected:
    Engine engine;
    Waiter* waiter = engine.CreateGameObject("W").AddComponent<Waiter>();
    void Frames(int count) {
        for (int i = 0; i < count; ++i) engine.StepFrame(0.1f);
    }
};

TEST_F(RoutineTest, ScaledWaitsFollowTheTimeScaleAndRealWaitsDoNot) {
    const RoutineHandle scaled = waiter->StartCoroutine(waiter->Seconds(0.3f));
    waiter->StartCoroutine(waiter->RealSeconds(0.3f));
    EXPECT_EQ(waiter->steps, (std::vector<std::string>{"begin@0"}));  // runs at once up to its first wait
    EXPECT_TRUE(waiter->IsRoutineRunning(scaled));

    engine.SetTimeScale(0.5f);
    Frames(3);  // 0.15 s scaled, 0.3 s real
    EXPECT_EQ(waiter->steps, (std::vector<std::string>{"begin@0", "real@3"}));
    engine.SetTimeScale(0);
    Frames(10);  // paused: scaled time stands still
    EXPECT_EQ(waiter->steps.size(), 2u);
    engine.SetTimeScale(1);
    // Before the pause 0.15 s had passed. Frame 14 brings it to 0.25 s, still short of 0.3 s, and
    // frame 15 to 0.35 s, so the wait ends at 15.
    Frames(2);
    EXPECT_EQ(waiter->steps.back(), "scaled@15");
    EXPECT_FALSE(waiter->IsRoutineRunning(scaled));
}

TEST_F(RoutineTest, NextFrameNestedRoutinesAndPredicates) {
    waiter->StartCoroutine(waiter->Frames());
    waiter->StartCoroutine(waiter->Outer());
    Frames(1);
    Frames(1);
    // In frame 1 the 0.1 s wait of Inner is over, and Outer resumes in that same frame, losing
    // none to the nesting. Then it blocks on isReady, so frame 2 adds just the second step of
    // Frames.
    EXPECT_EQ(waiter->steps,
              (std::vector<std::string>{"inner@0", "frame1@1", "inner-done@1", "outer-done@1", "frame2@2"}));
    Frames(3);
    EXPECT_EQ(waiter->steps.size(), 5u);
    waiter->isReady = true;
    Frames(1);
    EXPECT_EQ(waiter->steps.back(), "ready@6");
    EXPECT_EQ(engine.routines().runningCount(), 0u);
}

TEST_F(RoutineTest, StoppingByHandleAllOrByTheOwnerDyingEndsRoutines) {
    const RoutineHandle first = waiter->StartCoroutine(waiter->Seconds(1));
    waiter->StartCoroutine(waiter->Seconds(1));
    waiter->StopCoroutine(first);
    EXPECT_FALSE(waiter->IsRoutineRunning(first));
    EXPECT_EQ(engine.routines().runningCount(), 1u);
    waiter->StopAllCoroutines();
    // Twenty frames make 2 s, twice the wait, so a routine still alive would have logged "scaled".
    Frames(20);
    EXPECT_EQ(waiter->steps, (std::vector<std::string>{"begin@0", "begin@0"}));

    // Deactivating the object stops them; destroying the component frees them.
    waiter->StartCoroutine(waiter->Seconds(1));
    waiter->gameObject().SetActive(false);
    EXPECT_EQ(engine.routines().runningCount(), 0u);
    {
        LogCapture capture;
        EXPECT_FALSE(waiter->StartCoroutine(waiter->Seconds(1)).isValid());
        EXPECT_TRUE(capture.Contains("inactive"));
    }
    waiter->gameObject().SetActive(true);
    waiter->StartCoroutine(waiter->Outer());
    engine.Destroy(*waiter);
    Frames(1);
    EXPECT_EQ(engine.routines().runningCount(), 0u);
    // Destroy was given the component, so its object W is still found, without a Waiter.
    EXPECT_EQ(engine.Find("W")->GetComponent<Waiter>(), nullptr);
}

TEST_F(RoutineTest, AnExceptionIsLoggedAndEndsTheRoutine) {
    LogCapture capture;
    waiter->StartCoroutine(waiter->Throws());
    Frames(2);
    EXPECT_TRUE(capture.Contains("boom"));
    EXPECT_EQ(engine.routines().runningCount(), 0u);
}

// ---- Delayed calls

class Caller : public Component {};

TEST(DelayedCallTest, InvokeRepeatCancelAndTimeScale) {
    Engine engine;
    Caller* caller = engine.CreateGameObject("C").AddComponent<Caller>();
    std::vector<std::string> calls;
    // The returned callback keeps the pointer what, not a copy of its text, so the text must live
    // as long as the call is pending, as string literals do.
    const auto note = [&](const char* what) {
        return [&calls, &engine, what] { calls.push_back(what + std::to_string(engine.time().frameCount)); };
    };
    caller->Invoke("SetRespawedOk", 0.3f, note("once@"));
    caller->InvokeRepeating("Tick", 0.1f, 0.2f, note("tick@"));
    caller->Invoke("Never", 0.2f, note("never@"));
    EXPECT_TRUE(caller->IsInvoking("SetRespawedOk"));
    caller->CancelInvoke("Never");
    EXPECT_FALSE(caller->IsInvoking("Never"));

    for (int i = 0; i < 3; ++i) engine.StepFrame(0.1f);
    // Tick is due at 0.1 s and then at intervals of 0.2 s, which gives frames 1 and 3. In frame 3
    // both calls are due, and the one requested first runs first.
    EXPECT_EQ(calls, (std::vector<std::string>{"tick@1", "once@3", "tick@3"}));
    EXPECT_FALSE(caller->IsInvoking("SetRespawedOk"));

    engine.SetTimeScale(0);
    for (int i = 0; i < 5; ++i) engine.StepFrame(0.1f);
    EXPECT_EQ(calls.size(), 3u);
    engine.SetTimeScale(2);
    engine.StepFrame(0.1f);  // 0.2 s scaled: the next tick is due
    EXPECT_EQ(calls.back(), "tick@9");

    caller->CancelInvoke();
    EXPECT_FALSE(caller->IsInvoking());
    for (int i = 0; i < 5; ++i) engine.StepFrame(0.1f);
    EXPECT_EQ(calls.size(), 4u);
}

TEST(DelayedCallTest, CallsDieWithTheirComponent) {
    Engine engine;
    Caller* caller = engine.CreateGameObject("C").AddComponent<Caller>();
    int count = 0;
    caller->InvokeRepeating("Tick", 0, 0.1f, [&] { ++count; });
    engine.StepFrame(0.1f);
    engine.Destroy(caller->gameObject());
    engine.StepFrame(0.1f);
    // Read after one more frame, in which the destruction takes effect, so the comparison covers
    // just the frames that follow.
    const int atDestroy = count;
    for (int i = 0; i < 5; ++i) engine.StepFrame(0.1f);
    EXPECT_EQ(count, atDestroy);
    EXPECT_EQ(engine.objectCount(), 0u);
}

}  // namespace
}  // namespace sf
