// The character preview and its motion: model paths and the 3101 fallback, the
// stance of a held weapon, the camera swing between its limits and the drag turn.
#include <gtest/gtest.h>

#include "home/PlayerAtHome.h"
#include "home/PreviewRotation.h"
#include "platform/animation/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace sf {
namespace {

// Checks the character preview at home: which model stands on the anchor, how the camera orbits it
// and how a drag turns it. Model paths and weapon stances are pure functions of an id and are
// compared directly. The other tests build a bare engine with named objects, add the component
// under test and feed it time steps or pointer events by hand. Results are read back from the
// transforms, where angles come out between 0 and 360, so a small negative turn appears just below
// 360.
TEST(Preview, ModelPathsUseFourDigitIdsAndStancesFollowTheWeaponKind) {
    EXPECT_EQ(CharacterModelPath(3105), "ProfilePlayer_3105");
    EXPECT_EQ(HomeWeaponModelPath(1101), "WeaponsHome/weapon_tps_1101");
    EXPECT_EQ(DetailWeaponModelPath(1402), "DetailWeapon/weapon_tps_1402");
    struct Case {
        std::int32_t id;
        int stance;
    };
    // The stance goes with the group of the id and is not a running number: 1101, 1401 and 2101
    // share stance 1. Ids outside the known groups, here 1050 and 2099, give 0.
    for (const Case c : {Case{1101, 1}, Case{1201, 2}, Case{1302, 3}, Case{1401, 1}, Case{2101, 1},
                         Case{1050, 0}, Case{2099, 0}}) {
        EXPECT_EQ(WeaponTypeOf(c.id), c.stance) << c.id;
    }
}

// Id 3199 has no registered template, so loading it has to end with the 3101 model and still
// report a change.
TEST(Preview, ASkinWithoutAModelShowsTheFirstPoliceModelAndTheSameIdChangesNothing) {
    Engine engine;
    int built = 0;
    for (const char* path : {"ProfilePlayer_3101", "ProfilePlayer_3102"}) {
        // The counter is captured by reference to count builds over the whole test; the path is
        // copied because the loop variable is gone when the template runs.
        engine.templates().Register(path, [&built, path](Engine& e) {
            ++built;
            GameObject& model = e.CreateGameObject(path);
            model.AddComponent<Animator>();
            return &model;
        });
    }
    GameObject& anchor = engine.CreateGameObject("PlayerPos");
    CharacterPreview preview;
    EXPECT_TRUE(preview.LoadPlayerAtHome(engine, &anchor.transform(), 3199));
    ASSERT_EQ(anchor.transform().childCount(), 1u);
    EXPECT_EQ(anchor.transform().GetChild(0)->gameObject().name(), "ProfilePlayer_3101");
    EXPECT_NE(preview.player(), nullptr);
    // The repeat is recognised by the id asked for, 3199, although the model on the stand is 3101.
    // It returns false and builds nothing, so the count stays at 1.
    EXPECT_FALSE(preview.LoadPlayerAtHome(engine, &anchor.transform(), 3199));
    EXPECT_EQ(built, 1);
    EXPECT_TRUE(preview.LoadPlayerAtHome(engine, &anchor.transform(), 3102));
    // The children are counted after a frame, by which time the replaced model must have left the
    // anchor.
    engine.StepFrame(0.02f);
    ASSERT_EQ(anchor.transform().childCount(), 1u);
    EXPECT_EQ(anchor.transform().GetChild(0)->gameObject().name(), "ProfilePlayer_3102");
    EXPECT_EQ(preview.currCharacterId, 3102);
}

TEST(Preview, TheHomeCameraSwingsBetweenItsLimitsAroundTheStand) {
    Engine engine;
    GameObject& camera = engine.CreateGameObject("HomeCamera");
    camera.transform().SetPosition({1.19f, 1.45f, -4.44f});
    // The start pose fits the orbit: 1.19 and -4.44 give a radius of about 4.6, and a yaw of -15
    // faces the centre from there.
    camera.transform().SetEulerAngles({8, -15, 0});
    auto* swing = camera.AddComponent<RotateCameraHome>();
    swing->centerPoint = {0, 1.45f, 0};
    float lowest = 0, highest = -90;
    int reversals = 0;
    float lastSpeed = swing->speed;
    for (int step = 0; step < 200; ++step) {
        swing->Swing(0.5f);
        lowest = std::min(lowest, swing->Yaw());
        highest = std::max(highest, swing->Yaw());
        // A change of sign in the speed is one reversal. Two of them show that the camera turned
        // back and then set off again in its first direction.
        if ((swing->currSpeed > 0) != (lastSpeed > 0)) ++reversals;
        lastSpeed = swing->currSpeed;
        const Vector3 offset = camera.transform().position() - swing->centerPoint;
        EXPECT_NEAR(std::sqrt(offset.x * offset.x + offset.z * offset.z), 4.6f, 0.01f)
            << "it orbits the stand";
    }
    // The extra degree leaves room for a step that passes the limit before the swing turns.
    EXPECT_GE(lowest, RotateCameraHome::kLowerYaw - 1);
    EXPECT_LE(highest, RotateCameraHome::kUpperYaw + 1);
    EXPECT_GE(reversals, 2);
}

TEST(Preview, ADragTurnsTheStandFollowingOnePointer) {
    Engine engine;
    GameObject& stand = engine.CreateGameObject("PlayerPos");
    GameObject& area = engine.CreateGameObject("PreviewDragArea");
    auto* rotate = area.AddComponent<RotateCharacter>();
    rotate->OnBeginDrag({1, {}, {}, {}});
    rotate->OnDrag({2, {}, {}, {100, 0}});  // a second finger is ignored
    EXPECT_NEAR(stand.transform().eulerAngles().y, 0, 0.01f);
    // The stand turns by half the horizontal drag with the sign reversed: -40 gives 20 degrees.
    rotate->OnDrag({1, {}, {}, {-40, 0}});
    EXPECT_NEAR(stand.transform().eulerAngles().y, 20, 0.01f);
    rotate->OnEndDrag({1, {}, {}, {}});
    // -1 means that no finger holds the drag, so a later touch can take it over.
    EXPECT_EQ(rotate->fingerId, -1);
}

TEST(Preview, TheArmoryDragTurnsTheModelAndTheBackgroundThatTurnsOnItsOwnWhenLeft) {
    Engine engine;
    GameObject& model = engine.CreateGameObject("ArmoryPlayerPos");
    GameObject& background = engine.CreateGameObject("ArmoryBackground");
    GameObject& area = engine.CreateGameObject("ArmoryDragArea");
    auto* rotate = area.AddComponent<RotateCharacterAndBG>();
    rotate->worldBG = &background.transform();
    engine.StepFrame(0.25f);
    EXPECT_NEAR(background.transform().eulerAngles().y, 0.25f, 0.01f) << "1 degree a second while left alone";
    rotate->OnBeginDrag({3, {}, {}, {}});
    rotate->OnDrag({4, {}, {}, {90, 0}});  // another finger is ignored
    // Two rates apply to one drag of -60: the model turns by -60 / -2 = 30 and the background by
    // -60 / 6 = -10. With the 0.25 already turned, the background stands at -9.75, read as 350.25.
    rotate->OnDrag({3, {}, {}, {-60, 0}});
    EXPECT_NEAR(model.transform().eulerAngles().y, 30, 0.01f);
    EXPECT_NEAR(background.transform().eulerAngles().y, 360 + 0.25f - 10, 0.01f)
        << "a sixth of the drag the other way";
    engine.StepFrame(0.25f);
    EXPECT_NEAR(background.transform().eulerAngles().y, 360 + 0.25f - 10, 0.01f)
        << "no turning on its own while held";
    rotate->OnEndDrag({3, {}, {}, {}});
    EXPECT_EQ(rotate->fingerId, -1);
    // Released, the background resumes from where the drag left it: 350.25 plus 0.25 is 350.5.
    engine.StepFrame(0.25f);
    EXPECT_NEAR(background.transform().eulerAngles().y, 360 + 0.5f - 10, 0.01f);
}

}  // namespace
}  // namespace sf
