/*
 * Checks the order in which the engine calls component hooks as objects are created, switched on
 * and off, stepped and destroyed. EventLog writes its hooks into a shared list that the tests
 * clear between phases, so a comparison covers one phase at a time, and UpdateAction runs code
 * from inside a frame. Awake and OnEnable come at once when an active object gets a component,
 * Start waits for the next StepFrame, and teardown waits for the end of a frame. Frame times are
 * chosen by hand so that the number of fixed steps is known.
 */
#include <gtest/gtest.h>

#include <functional>

#include "EventLog.h"
#include "platform/engine/Engine.h"

namespace sf {
namespace {

using test::EventLog;
using test::Events;

// Runs an action from Update, once, on the frame it is armed.
class UpdateAction : public Component {
public:
    std::function<void()> action;
    void Update() override {
        // The action is moved into a local and cleared before it runs. It therefore fires once,
        // and the running callable does not live in the component it may destroy.
        if (auto run = std::exchange(action, nullptr)) run();
    }
};

TEST(LifeCycleTest, HooksRunInOrderAcrossFramesAndDestruction) {
    Events events;  // outlives the engine, whose teardown still writes to it
    Engine engine;
    GameObject& object = engine.CreateGameObject("A");
    auto* log = object.AddComponent<EventLog>(events, "A");
    EXPECT_EQ(events, (Events{"A:Awake", "A:OnEnable"}));

    events.clear();
    // 0.02 s is exactly one fixed step, so FixedUpdate appears once.
    engine.StepFrame(0.02f);
    EXPECT_EQ(events, (Events{"A:Start", "A:FixedUpdate", "A:Update", "A:LateUpdate"}));

    events.clear();
    log->SetEnabled(false);
    engine.StepFrame(0.02f);
    log->SetEnabled(true);
    EXPECT_EQ(events, (Events{"A:OnDisable", "A:OnEnable"}));

    events.clear();
    engine.Destroy(object);
    EXPECT_EQ(engine.Find("A"), nullptr);  // hidden from finds at once
    EXPECT_TRUE(events.empty());           // but torn down only at the end of the frame
    // A reference taken after Destroy still resolves until the frame ends, and turns empty after
    // the teardown.
    const auto ref = object.ref();
    engine.StepFrame(0.02f);
    EXPECT_EQ(events, (Events{"A:OnDisable", "A:OnDestroy"}));
    EXPECT_FALSE(ref);
    EXPECT_EQ(engine.objectCount(), 0u);
}

TEST(LifeCycleTest, InactiveObjectWakesWhenActivatedAndDisabledComponentStillAwakes) {
    Events events;  // outlives the engine, whose teardown still writes to it
    Engine engine;
    GameObject& parent = engine.CreateGameObject("P");
    GameObject& child = engine.CreateGameObject("C");
    child.transform().SetParent(&parent.transform());
    // The parent is inactive before the components are added, which holds back their Awake.
    parent.SetActive(false);
    child.AddComponent<EventLog>(events, "C");
    auto* disabled = parent.AddComponent<EventLog>(events, "P");
    EXPECT_TRUE(events.empty());
    disabled->SetEnabled(false);

    parent.SetActive(true);
    // The parent wakes before its child. P has no OnEnable because it was disabled while still
    // asleep.
    EXPECT_EQ(events, (Events{"P:Awake", "C:Awake", "C:OnEnable"}));
    EXPECT_TRUE(child.activeInHierarchy());

    events.clear();
    engine.StepFrame(0.02f);
    EXPECT_EQ(events, (Events{"C:Start", "C:FixedUpdate", "C:Update", "C:LateUpdate"}));

    events.clear();
    parent.SetActive(false);
    EXPECT_EQ(events, (Events{"C:OnDisable"}));
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
}

TEST(LifeCycleTest, SlowFrameRunsSeveralFixedStepsUpToTheLimit) {
    // The delta limit is raised to a full second so that the cap of 8 steps is what cuts the long
    // frame short.
    Engine engine(EngineSettings{.maximumDeltaTime = 1.0f, .maximumFixedStepsPerFrame = 8});
    int steps = 0;
    engine.SetFixedStepHook([&](float delta) {
        EXPECT_FLOAT_EQ(delta, 0.02f);
        EXPECT_TRUE(engine.time().isInFixedStep);
        ++steps;
    });
    engine.StepFrame(0.01f);
    EXPECT_EQ(steps, 0);
    // Two frames of 0.01 s add up to one step, so time left over from a frame is carried to the
    // next.
    engine.StepFrame(0.01f);
    EXPECT_EQ(steps, 1);
    steps = 0;
    engine.StepFrame(0.1f);
    EXPECT_EQ(steps, 5);
    steps = 0;
    engine.StepFrame(1.0f);  // 50 steps due, the rest of the backlog is dropped
    EXPECT_EQ(steps, 8);
    steps = 0;
    // One step, not eight: the 42 steps left over from the long frame were not kept.
    engine.StepFrame(0.02f);
    EXPECT_EQ(steps, 1);
    engine.SetTimeScale(0);
    steps = 0;
    engine.StepFrame(0.5f);
    EXPECT_EQ(steps, 0);
}

TEST(LifeCycleTest, DestroyingAndAddingInsideUpdateIsSafe) {
    Events events;  // outlives the engine, whose teardown still writes to it
    Engine engine;
    GameObject& actor = engine.CreateGameObject("Actor");
    auto* action = actor.AddComponent<UpdateAction>();
    GameObject& victim = engine.CreateGameObject("Victim");
    victim.AddComponent<EventLog>(events, "V");
    engine.StepFrame(0.02f);
    events.clear();

    // The victim comes later in the update list; destroyed mid-frame it gets no
    // more frame hooks, and is torn down after LateUpdate.
    EventLog* added = nullptr;
    // The action destroys its own component while running and adds another to the same object, so
    // the update list changes during its walk.
    action->action = [&] {
        engine.Destroy(victim);
        engine.Destroy(*action);
        added = actor.AddComponent<EventLog>(events, "New");
    };
    engine.StepFrame(0.02f);
    // The victim's FixedUpdate ran before the action did. The new component wakes inside the call
    // but gets no Start, Update or LateUpdate until the next frame.
    EXPECT_EQ(events, (Events{"V:FixedUpdate", "New:Awake", "New:OnEnable", "V:OnDisable", "V:OnDestroy"}));
    EXPECT_EQ(actor.GetComponent<UpdateAction>(), nullptr);
    EXPECT_EQ(actor.GetComponent<EventLog>(), added);

    events.clear();
    engine.StepFrame(0.02f);
    EXPECT_EQ(events, (Events{"New:Start", "New:FixedUpdate", "New:Update", "New:LateUpdate"}));
}

TEST(LifeCycleTest, DelayedDestroyWaitsOnScaledTime) {
    Engine engine;
    GameObject& effect = engine.CreateGameObject("BloodEffectsBody");
    auto* part = engine.CreateGameObject("Part").AddComponent<UpdateAction>();
    // After two frames of 0.1 s the part is due and the effect is not. The second spent at time
    // scale 0 adds nothing, and one more frame brings the total to 0.3.
    engine.Destroy(effect, 0.3f);
    engine.Destroy(*part, 0.1f);
    const auto effectRef = effect.ref();
    const auto partRef = part->ref();
    engine.RunFor(0.2f, 0.1f);
    EXPECT_FALSE(partRef);
    EXPECT_TRUE(effectRef);
    engine.SetTimeScale(0);
    engine.RunFor(1, 0.1f);
    EXPECT_TRUE(effectRef);
    engine.SetTimeScale(1);
    engine.StepFrame(0.1f);
    EXPECT_FALSE(effectRef);
}

}  // namespace
}  // namespace sf
