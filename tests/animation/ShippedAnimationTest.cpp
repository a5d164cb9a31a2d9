// The shipped clip sets and controllers: every file reads without an error,
// every state the game plays by name exists, and the events and stand-up, walk
// and attack paths the game relies on are there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/Animation.h"
#include "platform/animation/AnimationLibrary.h"
#include "platform/animation/Animator.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace sf {
namespace {

// Keeps the engine's own resource root instead of a fixture folder, so the tests read the real
// game data.
class ShippedAnimationTest : public ::testing::Test {
protected:
    // Emptying the shared library first makes each test load the files itself, not reuse what an
    // earlier test left there.
    void SetUp() override { AnimationLibrary::Shared().Clear(); }

    Animator& MakeAnimator(const std::string& controller) {
        GameObject& body = engine.CreateGameObject(controller);
        Animator* animator = body.AddComponent<Animator>();
        // This has to be an EXPECT: ASSERT returns without a value, which a function that returns
        // a reference cannot do.
        EXPECT_TRUE(animator->SetController(controller));
        return *animator;
    }

    Engine engine;
};

TEST_F(ShippedAnimationTest, EveryFileReadsWithoutAnErrorAndEveryStateHasItsClip) {
    const std::filesystem::path root = engine.resources().root() / "Animation";
    int controllers = 0, clipSets = 0;
    // The capture must exist before the loop loads the first file, since the check after the loop
    // covers the errors of all of them.
    LogCapture capture;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        const std::string resource =
            "Animation/" + std::filesystem::relative(entry.path().parent_path(), root).generic_string() + "/";
        // Builds the name the library expects, without the double extension.
        // Weapons/Gun.clips.json gives "Animation/Weapons/" and "Gun". A file directly in the root
        // has the relative folder ".", which would leave "/./" in the name, so that case is
        // replaced.
        const std::string base = (resource == "Animation/./" ? std::string("Animation/") : resource) +
                                 name.substr(0, name.find('.'));
        if (name.ends_with(".controller.json")) {
            const auto controller = AnimationLibrary::Shared().ControllerAt(engine.resources(), base);
            ASSERT_NE(controller, nullptr) << base;
            for (const auto& layer : controller->layers) {
                for (const auto& [state, data] : layer.states) EXPECT_NE(data.clip, nullptr) << base << " " << state;
            }
            ++controllers;
        } else if (name.ends_with(".clips.json")) {
            EXPECT_NE(AnimationLibrary::Shared().ClipSetAt(engine.resources(), base), nullptr) << base;
            ++clipSets;
        }
    }
    EXPECT_TRUE(capture.Errors().empty()) << capture.Errors().front();
    // The minimum counts keep the test from passing when the folder is empty or the file endings
    // no longer match.
    EXPECT_GE(controllers, 2);
    EXPECT_GE(clipSets, 6);
}

TEST_F(ShippedAnimationTest, RemoteBodyHasEveryDeathAndFollowsWeaponStanceAndJoystick) {
    Animator& body = MakeAnimator("Animation/RemoteBody");
    std::vector<std::string> deaths{"Pistol_Death_1", "Crouch_Death_1", "Crouch_Death_2"};
    for (int i = 1; i <= 5; ++i) deaths.push_back("Rifle_Death_" + std::to_string(i));
    for (int i = 1; i <= 4; ++i) deaths.push_back("Melee_Death_" + std::to_string(i));
    for (const std::string& death : deaths) {
        const auto& states = body.controllerData()->layers[0].states;
        const auto found = states.find(death);
        // ASSERT stops the test here, because the next line reads through the iterator.
        ASSERT_NE(found, states.end()) << death;
        EXPECT_TRUE(found->second.isFinal) << death;
    }

    struct Case {
        int weaponType, moveState;
        float forward, sideways;
        const char* state;
    };
    // The cases run on one body without a reset, so each also tests the way out of the state
    // before it. Weapon types 1, 2 and 3 select rifle, pistol and melee, and move state 2 selects
    // crouching. The fifth case moves along both axes, and the larger sideways part decides the
    // state.
    const Case cases[] = {{1, 1, 0, 0, "Rifle_Idle"},         {1, 1, 1, 0, "Rifle_RunFwd"},
                          {2, 1, -1, 0, "Pistol_RunBack"},    {3, 1, 0, 1, "Melee_StrafeRight"},
                          {1, 1, 0.1f, -0.9f, "Rifle_StrafeLeft"}, {2, 2, 0, 0, "Pistol_CrouchIdle"},
                          {3, 2, 0.7f, 0, "Melee_CrouchWalk"}};
    for (const Case& c : cases) {
        body.SetInteger("WeaponType", c.weaponType);
        body.SetInteger("MoveState", c.moveState);
        // Speed is the squared length of the movement, so it is positive for backward movement
        // too: forward -1 gives 1, and 0.1 with -0.9 gives 0.82.
        body.SetFloat("Speed", c.forward * c.forward + c.sideways * c.sideways);
        body.SetFloat("SpeedFWD", c.forward);
        body.SetFloat("SpeedLR", c.sideways);
        // Several frames are run so that the machine can settle even if it passes through more
        // than one transition.
        engine.RunFor(0.3f, 0.05f);
        EXPECT_EQ(body.CurrentState(), c.state);
    }
    // The weapon type is still 3 from the last case, which is why the action layer picks the melee
    // states.
    body.SetInteger("WeaponState", 3);
    engine.StepFrame(0.05f);
    EXPECT_EQ(body.CurrentState(1), "Melee_Fire") << "the action layer follows the weapon state";
    body.SetInteger("WeaponState", 1);
    engine.RunFor(1, 0.05f);
    EXPECT_EQ(body.CurrentState(1), "Melee_Aim");

    body.Play("Rifle_Death_2");
    // A speed of 1 would start a run from a normal state, so it tests that the death holds.
    body.SetFloat("Speed", 1);
    engine.RunFor(1, 0.05f);
    EXPECT_EQ(body.CurrentState(), "Rifle_Death_2") << "a death is never left";
}

TEST_F(ShippedAnimationTest, ZombieRisesWalksByTypeAttacksWithItsHandEventsAndHasEveryDeath) {
    Animator& zombie = MakeAnimator("Animation/Zombie");
    for (const char* death : {"Die1", "Die2", "Die3", "Die4", "Die5", "Die6", "Die7", "Die20"}) {
        ASSERT_TRUE(zombie.controllerData()->layers[0].states.contains(death)) << death;
    }
    // Both types are set before the first frame, because that frame already picks the way of
    // standing up. The walk type is used only once the zombie has risen.
    zombie.SetInteger("StandUpType", 20);
    zombie.SetInteger("WalkType", 6);
    engine.StepFrame(0.1f);
    EXPECT_EQ(zombie.CurrentState(), "StandUp20");
    engine.RunFor(4, 0.1f);
    EXPECT_EQ(zombie.CurrentState(), "Walk6");

    zombie.SetInteger("State", 4);
    engine.StepFrame(0.05f);
    EXPECT_EQ(zombie.CurrentState(), "Attack");
    engine.RunFor(1.0f, 0.05f);
    const auto& events = zombie.RaisedEvents();
    ASSERT_GE(events.size(), 2u);
    // Reads the end of the list, so events raised before the attack do not matter. The size check
    // above keeps the index from going below zero.
    EXPECT_EQ(events[events.size() - 2], "OnAttack");
    EXPECT_EQ(events.back(), "OffAttack");

    zombie.SetInteger("State", 5);
    engine.StepFrame(0.05f);
    EXPECT_EQ(zombie.CurrentState(), "Hit");
    zombie.SetInteger("State", 3);
    // Half a second lets the hit end. WalkType is still 6, so the zombie returns to the same walk.
    engine.RunFor(0.5f, 0.05f);
    EXPECT_EQ(zombie.CurrentState(), "Walk6");

    // Walking carries the zombie forward by root motion.
    zombie.applyRootMotion = true;
    // Root motion is switched on only now, and the start is copied here, so the distance covers
    // just this second. The body was never turned, so forward is z.
    const Vector3 before = zombie.transform().position();
    engine.RunFor(1, 0.05f);
    EXPECT_GT(zombie.transform().position().z - before.z, 0.5f);
}

TEST_F(ShippedAnimationTest, LegacyClipSetsHoldTheClipsTheirOwnersPlay) {
    struct Case {
        const char* set;
        std::vector<const char*> clips;
    };
    const Case cases[] = {{"Animation/Chicken", {"Idle_1", "Idle_2", "Eat", "Walk"}},
                          {"Animation/Weapons/Gun", {"Idle", "Fire", "Reload", "Ready"}},
                          {"Animation/Weapons/Sniper", {"Idle", "Fire", "Reload", "Ready"}},
                          {"Animation/Weapons/Melee", {"Idle", "Fire", "Ready"}},
                          {"Animation/Weapons/Grenade", {"Idle", "Fire", "Ready"}}};
    for (const Case& c : cases) {
        GameObject& owner = engine.CreateGameObject(c.set);
        // The object is inactive while the component is added and its clip set named. If it were
        // active, the component could wake before it knew which set to read.
        owner.SetActive(false);
        Animation* animation = owner.AddComponent<Animation>();
        animation->clipSet = c.set;
        owner.SetActive(true);  // wakes and reads its clips
        for (const char* clip : c.clips) EXPECT_TRUE(animation->HasClip(clip)) << c.set << " " << clip;
        if (std::string_view(c.set).starts_with("Animation/Weapons/")) {
            EXPECT_EQ(animation->DefaultClip(), "Idle") << c.set << ": weapons play their default clip when ready";
        }
    }
}

}  // namespace
}  // namespace sf
