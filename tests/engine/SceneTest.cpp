/*
 * Checks scene loading through a build list of three small scenes whose objects write their life
 * cycle events into one shared list. A load request is answered at once, but the switch happens
 * inside a later StepFrame, so the tests ask, step and then look. Clearing the list just before a
 * step leaves the events of that switch at its front, which is where the order checks read.
 */
#include <gtest/gtest.h>

#include "EventLog.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"

namespace sf {
namespace {

using test::EventLog;
using test::Events;

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.SetBuildList({
            {"Start", [this](Engine& e) { e.CreateGameObject("Hub").AddComponent<EventLog>(events, "Hub"); }},
            {"Home",
             [this](Engine& e) { e.CreateGameObject("HomeRoot").AddComponent<EventLog>(events, "Home"); }},
            {"Map_08",
             [this](Engine& e) {
                 GameObject& root = e.CreateGameObject("MapRoot");
                 GameObject& child = e.CreateGameObject("Spawn");
                 child.transform().SetParent(&root.transform());
                 // Awake of the root sees the child: the scene is whole before anything wakes.
                 root.AddComponent<EventLog>(events, "Map");
                 child.AddComponent<EventLog>(events, "Spawn");
             },
             3},
        });
    }

    Events events;  // outlives the engine, whose teardown still writes to it
    Engine engine;
};

TEST_F(SceneTest, LoadsByIndexAndNameAtTheNextFrameAndMarkedObjectsSurvive) {
    // True means that the request was accepted; the objects of the scene do not exist until the
    // step below.
    ASSERT_TRUE(engine.LoadScene(0));
    EXPECT_EQ(engine.Find("Hub"), nullptr);
    engine.StepFrame(0.02f);
    ASSERT_NE(engine.Find("Hub"), nullptr);
    EXPECT_EQ(engine.activeSceneIndex(), 0);
    GameObject& hub = *engine.Find("Hub");
    engine.DontDestroyOnLoad(hub);

    events.clear();
    ASSERT_TRUE(engine.LoadScene("Home"));
    engine.StepFrame(0.02f);
    EXPECT_EQ(engine.activeSceneName(), "Home");
    // The same address, not just the same name: the marked object was carried over and not
    // rebuilt.
    EXPECT_EQ(engine.Find("Hub"), &hub);
    EXPECT_NE(engine.Find("HomeRoot"), nullptr);
    // The new scene wakes, then everything present starts and updates in that same frame.
    EXPECT_EQ(events[0], "Home:Awake");
    EXPECT_NE(std::find(events.begin(), events.end(), "Home:Update"), events.end());

    events.clear();
    ASSERT_TRUE(engine.LoadScene(1));  // reloading the same scene rebuilds it
    engine.StepFrame(0.02f);
    EXPECT_EQ(events[0], "Home:OnDisable");
    EXPECT_EQ(events[1], "Home:OnDestroy");
    EXPECT_EQ(events[2], "Home:Awake");
    // The two are the surviving Hub and one HomeRoot; a reload that kept the old root would give
    // three.
    EXPECT_EQ(engine.FindGameObjectsWithTag("Untagged").size(), 2u);
}

TEST_F(SceneTest, UnknownScenesAreLoggedAndRefused) {
    LogCapture capture;
    EXPECT_FALSE(engine.LoadScene(7));
    EXPECT_FALSE(engine.LoadScene("Map_99"));
    EXPECT_EQ(engine.LoadSceneAsync(-1), nullptr);
    EXPECT_EQ(engine.LoadSceneAsync("Nowhere"), nullptr);
    EXPECT_EQ(capture.Errors().size(), 4u);
    EXPECT_TRUE(capture.Contains("Map_99"));
    // A step after the refusals shows that none of them left a load waiting: the index is still
    // -1, as no scene was ever loaded.
    engine.StepFrame(0.02f);
    EXPECT_EQ(engine.activeSceneIndex(), -1);
}

TEST_F(SceneTest, BackgroundLoadHoldsActivationAtNinetyPercent) {
    engine.LoadScene(0);
    engine.StepFrame(0.02f);
    auto load = engine.LoadSceneAsync("Map_08");
    ASSERT_NE(load, nullptr);
    load->SetAllowSceneActivation(false);
    EXPECT_FLOAT_EQ(load->progress(), 0);

    engine.StepFrame(0.02f);
    EXPECT_FLOAT_EQ(load->progress(), 0.3f);
    engine.StepFrame(0.02f);
    EXPECT_FLOAT_EQ(load->progress(), 0.6f);
    // Together with the two steps above this is more than the load needs, yet progress stays at
    // 0.9 and the old scene remains active for as long as activation is held back.
    for (int i = 0; i < 5; ++i) engine.StepFrame(0.02f);
    EXPECT_FLOAT_EQ(load->progress(), 0.9f);
    EXPECT_FALSE(load->isDone());
    EXPECT_EQ(engine.activeSceneName(), "Start");
    EXPECT_NE(engine.Find("Hub"), nullptr);

    events.clear();
    load->SetAllowSceneActivation(true);
    engine.StepFrame(0.02f);
    EXPECT_TRUE(load->isDone());
    EXPECT_FLOAT_EQ(load->progress(), 1);
    EXPECT_EQ(engine.activeSceneName(), "Map_08");
    EXPECT_EQ(engine.Find("Hub"), nullptr);
    ASSERT_NE(engine.Find("Spawn"), nullptr);
    EXPECT_EQ(engine.Find("Spawn")->transform().parent(), &engine.Find("MapRoot")->transform());
    // The old scene is torn down before the new one wakes, and each new object gets Awake and
    // OnEnable as a pair, root before child. Six entries are compared because later events of the
    // same frame follow them in the list.
    const Events expectedStart{"Hub:OnDisable", "Hub:OnDestroy", "Map:Awake",
                               "Map:OnEnable",  "Spawn:Awake",   "Spawn:OnEnable"};
    EXPECT_EQ(Events(events.begin(), events.begin() + 6), expectedStart);
}

TEST_F(SceneTest, ChildOfASurvivingRootSurvivesAndAskingOnAChildKeepsTheRoot) {
    GameObject& root = engine.CreateGameObject("Keep");
    GameObject& child = engine.CreateGameObject("KeepChild");
    child.transform().SetParent(&root.transform());
    engine.CreateGameObject("Loose");
    // The mark is asked for on the child but lands on its root. If it stayed on the child alone,
    // loading the next scene would destroy Keep.
    engine.DontDestroyOnLoad(child);
    EXPECT_TRUE(root.isDontDestroyOnLoad());
    engine.LoadScene(1);
    engine.StepFrame(0.02f);
    EXPECT_EQ(engine.Find("Keep"), &root);
    EXPECT_EQ(engine.Find("KeepChild"), &child);
    EXPECT_EQ(engine.Find("Loose"), nullptr);
}

}  // namespace
}  // namespace sf
