// The third-person body on its own: weapons by slot from the owner's list with
// class defaults, exactly one weapon visible whatever order a switch's call and
// stream update arrive in, the stream and remote calls checked before they act,
// the name plate, and the kill camera's weak hold on its body.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "CombatScene.h"
#include "combat/BulletBehaviour.h"
#include "combat/CombatNetwork.h"
#include "combat/FollowEnemy.h"
#include "combat/PeerFaults.h"
#include "combat/PlayerStateStream.h"
#include "combat/TPSWeaponBehaviour.h"
#include "platform/animation/Animator.h"
#include "platform/engine/GameObject.h"

namespace sf::test {
namespace {

constexpr std::int32_t kBody = 2001;
// A view id is the owner's number times 1000 plus an index, so integer division recovers the
// owner: 2001 / 1000 = 2. The helpers below use the same rule to name the sender.
constexpr std::int32_t kOwner = kBody / 1000;

class RemoteBodyTest : public ::testing::Test {
protected:
    RemoteBodyTest() {
        // Item 1350 gets a weapon template here but is left out of the catalogue below. That makes
        // it a weapon that could be loaded yet is not known, which the list test needs for its
        // melee fallback.
        for (const std::int32_t id : {1101, 1102, 1201, 1304, 1350, 1401}) {
            char path[64];
            std::snprintf(path, sizeof path, "TPSWeapons/weapon_tps_%04d", static_cast<int>(id));
            // The id is captured by value because the factory runs long after this loop variable
            // is gone.
            scene.engine.templates().Register(path, [id](Engine& engine) {
                GameObject& weapon = engine.CreateGameObject("TPSWeapon" + std::to_string(id));
                weapon.AddComponent<TPSGunController>();
                return &weapon;
            });
        }
        for (const std::int32_t id : {1101, 1102, 1201, 1304, 1401}) {
            Item item;
            item.Id = id;
            item.Level = 1;
            scene.catalogue.Add(item);
        }
    }

    // Each call makes a body with the next view id, still under owner 2, so several can live in
    // one scene without sharing calls. The weapon list must be set before LoadWeaponEquipted,
    // which turns it into objects.
    TPSPlayerController& Body(const std::string& weapons) {
        TPSPlayerController& body = scene.AddRemoteBody(kBody + next++, {0, 0, 10}, 100);
        body.animator = body.gameObject().AddComponent<Animator>();
        body.SetListWeaponInUse(weapons);
        body.LoadWeaponEquipted();
        return body;
    }

    // Slots without an object are skipped, and the result is in ascending order, so comparing it
    // with a one-element list checks both which weapon shows and that no other does.
    static std::vector<std::int32_t> VisibleSlots(const TPSPlayerController& body) {
        std::vector<std::int32_t> visible;
        for (std::int32_t slot = 0; slot < TPSPlayerController::kWeaponSlots; ++slot) {
            const GameObject* weapon = body.WeaponObject(slot);
            if (weapon && weapon->activeSelf()) visible.push_back(slot);
        }
        return visible;
    }

    // Delivers a complete state from the body's real owner, so a rejection in a test comes from
    // the values and not from the sender. The defaults are all valid, which lets a test break a
    // single field.
    void Stream(TPSPlayerController& body, std::int32_t weaponType, Vector2 joystick = {},
                std::int32_t hp = 100, std::int32_t moveState = 1) {
        ValueList values;
        PlayerState{moveState, weaponType, joystick, hp}.Write(values);
        scene.network.DeliverState(body.PlayerId(), values, body.PlayerId() / 1000);
    }

    void Call(TPSPlayerController& body, const std::string& name, ValueList args) {
        scene.network.Deliver(body.PlayerId(), name, std::move(args), body.PlayerId() / 1000);
    }

    int Bullets() const {
        return static_cast<int>(scene.engine.FindObjectsOfType<TPSBulletController>().size());
    }

    CombatScene scene;
    int next = 0;
};

TEST_F(RemoteBodyTest, WeaponListsBecomeSlotsWithClassDefaults) {
    using Slots = std::array<std::int32_t, TPSPlayerController::kWeaponSlots>;
    // Slots 1 to 4 take the four parts of the list, and slots 0 and 5 repeat the rifle of slot 1.
    // A bad part falls back to its own class default without touching its neighbours: with 1350 as
    // melee, slot 3 becomes 1304 while rifle 1102 stays. A part must be a number as a whole, so
    // 12x is not read as 12.
    const std::pair<const char*, Slots> cases[] = {
        {"1102;1201;1304;1401", {1102, 1102, 1201, 1304, 1401, 1102}},
        {"1105;1201;1304;1401", {1101, 1101, 1201, 1304, 1401, 1101}},  // unknown rifle
        {"1102;1201;1350;1401", {1102, 1102, 1201, 1304, 1401, 1102}},  // unknown melee
        {"1102;1201", {1102, 1102, 1201, 1304, 1401, 1102}},            // too few parts
        {"abc;12x;;-5", {1101, 1101, 1201, 1304, 1401, 1101}},          // not numbers
        {"9999;1201;1304;1401", {1101, 1101, 1201, 1304, 1401, 1101}},  // of no class
        {"", {1101, 1101, 1201, 1304, 1401, 1101}},
    };
    for (const auto& [list, slots] : cases) {
        TPSPlayerController& body = Body(list);
        EXPECT_EQ(body.WeaponItems(), slots) << list;
        EXPECT_EQ(VisibleSlots(body), std::vector<std::int32_t>{1}) << list;
        EXPECT_NE(body.ScriptCurrWeapon(), nullptr) << list;
    }
}

TEST_F(RemoteBodyTest, EveryArrivalOrderOfASwitchLeavesOneWeaponVisible) {
    struct Step {
        bool isStream;
        std::int32_t value;  // weapon type for the stream, slot for the call
    };
    struct Case {
        const char* name;
        std::int32_t fromSlot;
        std::vector<Step> steps;
        std::int32_t shown;
        std::int32_t weaponType;
    };
    // Slots and weapon types are not one to one: the rifle in slot 1 and the sniper in slot 4 both
    // stream as type 1. So a stream of type 1 arriving after a call for slot 4 must not pull the
    // body back to the rifle, and when the stream comes first, the later call still has to settle
    // on slot 4.
    const Case cases[] = {
        {"to sniper, call first", 1, {{false, 4}, {true, 1}}, 4, 1},
        {"to sniper from shotgun, stream first", 2, {{true, 1}, {false, 4}}, 4, 1},
        {"to sniper from shotgun, call first", 2, {{false, 4}, {true, 1}}, 4, 1},
        {"sniper to shotgun, stream first", 4, {{true, 2}, {false, 2}}, 2, 2},
        {"sniper to shotgun, call first", 4, {{false, 2}, {true, 2}}, 2, 2},
        {"to melee, stream first", 1, {{true, 3}, {false, 3}}, 3, 3},
        {"melee to sniper, stream first", 3, {{true, 1}, {false, 4}}, 4, 1},
    };
    for (const Case& c : cases) {
        TPSPlayerController& body = Body("1102;1201;1304;1401");
        // Both channels bring the body to its starting slot, so call and stream agree before the
        // steps under test begin.
        Call(body, kChangeWeaponCall, {Value(c.fromSlot)});
        Stream(body, TPSPlayerController::WeaponTypeOfSlot(c.fromSlot));
        for (const Step& step : c.steps) {
            if (step.isStream) {
                Stream(body, step.value);
            } else {
                Call(body, kChangeWeaponCall, {Value(step.value)});
            }
        }
        EXPECT_EQ(VisibleSlots(body), std::vector<std::int32_t>{c.shown}) << c.name;
        EXPECT_EQ(body.currWeapon, c.shown) << c.name;
        EXPECT_EQ(body.weaponType, c.weaponType) << c.name;
        EXPECT_EQ(body.animator->GetInteger("WeaponType"), c.weaponType) << c.name;
    }
}

TEST_F(RemoteBodyTest, OutOfRangeOrBrokenInputChangesNothing) {
    TPSPlayerController& body = Body("1102;1201;1304;1401");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Valid slots for a switch run from 1 to 5. Slot 0 exists in the weapon array but cannot be
    // chosen by a call.
    for (const std::int32_t slot : {0, 6, -1, 99}) Call(body, kChangeWeaponCall, {Value(slot)});
    Call(body, kChangeWeaponCall, {Value("2")});
    Call(body, kChangeMoveStateCall, {Value(7)});
    Stream(body, 0);
    Stream(body, 4);
    // The weapon type 2 is valid here and in the next line, and only the other field is broken. A
    // handler that applied fields as it read them would leave type 2 behind, so the whole state
    // has to be checked before any of it is used.
    Stream(body, 2, {nan, 0});
    Stream(body, 2, {}, 100, 3);
    scene.network.DeliverState(body.PlayerId(), {Value(1), Value(2)}, kOwner);
    // Every value in this state is acceptable; only the sender is wrong. The hp check of 100 below
    // would read 50 if it had been applied.
    scene.network.DeliverState(body.PlayerId(), {Value(1), Value(2), Value(Vector2{}), Value(50)},
                               7);  // not owner
    EXPECT_EQ(VisibleSlots(body), std::vector<std::int32_t>{1});
    EXPECT_EQ(body.weaponType, 1);
    EXPECT_EQ(body.moveState, 1);
    EXPECT_EQ(body.Hp(), 100);

    const int bullets = Bullets();
    for (const Vector3 fwd : {Vector3{}, Vector3{nan, 0, 1}, Vector3{0, inf, 0}})
        Call(body, kPunFireCall, {Value(Vector3{0, 1, 10}), Value(fwd), Value(100.0f)});
    Call(body, kPunFireCall, {Value(Vector3{0, 1, 10}), Value(Vector3{0, 0, -1}), Value(nan)});
    Call(body, kPunFireCall, {Value(Vector3{0, 1, 10}), Value(Vector3{0, 0, -1})});
    scene.engine.StepFrame(CombatScene::kFrame);
    EXPECT_EQ(Bullets(), bullets) << "no tracer from a broken shot";
    EXPECT_EQ(body.animator->GetInteger("WeaponState"), 0);
    // The control for the broken shots above: a proper direction and distance do make a tracer and
    // set the firing state, so the unchanged count was not just a body that cannot shoot.
    Call(body, kPunFireCall, {Value(Vector3{0, 1, 10}), Value(Vector3{0, 0, -1}), Value(150.0f)});
    scene.engine.StepFrame(CombatScene::kFrame);
    EXPECT_EQ(Bullets(), bullets + 1);
    EXPECT_EQ(body.animator->GetInteger("WeaponState"), 3);

    // Negative damage is no hit at all; the owner's hp is clamped to the range.
    scene.match.bloodSplatters.clear();
    scene.network.Deliver(body.PlayerId(), kGetShotCall, {Value(-40), Value(3001)}, 3);
    EXPECT_EQ(body.Hp(), 100);
    // The owner's value is brought into the range 0 to 100 rather than refused: 5000 becomes 100
    // and -5 becomes 0.
    Call(body, kUpdateNetworkHpCall, {Value(5000)});
    EXPECT_EQ(body.Hp(), 100);
    Call(body, kUpdateNetworkHpCall, {Value(-5)});
    EXPECT_EQ(body.Hp(), 0);
    EXPECT_EQ(body.State(), BasePlayerController::kStateAlive) << "the owner's report of hp kills nobody";
    // Up to here owner 2 has sent 16 unusable inputs: six calls, four full states, one short state
    // and five shots. The bound is looser than that, so it does not fix how each one is counted.
    EXPECT_GT(PeerFaults::Shared().Count(kOwner), 10);
}

TEST_F(RemoteBodyTest, StanceMovesTheNamePlateAndTheStreamSetsTheAnimator) {
    TPSPlayerController& body = Body("1102;1201;1304;1401");
    GameObject& plate = scene.engine.CreateGameObject("Plate");
    plate.transform().SetParent(&body.transform(), false);
    plate.transform().SetLocalPosition({0, 1.9f, 0});
    body.namePlate = &plate;
    // Move state 2 lowers the plate from 1.9 to 1.3, and state 1 must restore the starting height
    // exactly, so repeated changes do not let it drift.
    Call(body, kChangeMoveStateCall, {Value(2)});
    EXPECT_FLOAT_EQ(plate.transform().localPosition().y, 1.3f);
    EXPECT_EQ(body.animator->GetInteger("MoveState"), 2);
    Call(body, kChangeMoveStateCall, {Value(1)});
    EXPECT_FLOAT_EQ(plate.transform().localPosition().y, 1.9f);

    Stream(body, 1, {-0.5f, 0.5f}, 60, 2);
    // The stick's y drives SpeedFWD and its x drives SpeedLR with the sign kept. Speed is unsigned
    // and is not the stick's length, which would be about 0.707 here.
    EXPECT_FLOAT_EQ(body.animator->GetFloat("Speed"), 0.5f);
    EXPECT_FLOAT_EQ(body.animator->GetFloat("SpeedFWD"), 0.5f);
    EXPECT_FLOAT_EQ(body.animator->GetFloat("SpeedLR"), -0.5f);
    EXPECT_EQ(body.animator->GetInteger("MoveState"), 2);
    EXPECT_EQ(body.Hp(), 60);

    Call(body, kShowJumpUpCall, {});
    EXPECT_TRUE(body.animator->GetBool("isJumpUp"));
    // Jump and reload are calls without a matching end call, so the body has to reset its own
    // animator values; 0.35 s is enough for either.
    scene.Run(0.35f);
    EXPECT_FALSE(body.animator->GetBool("isJumpUp"));
    Call(body, kReloadBulletCall, {});
    EXPECT_EQ(body.animator->GetInteger("WeaponState"), 2);
    scene.Run(0.35f);
    EXPECT_EQ(body.animator->GetInteger("WeaponState"), 1);
}

TEST(CompactPoseTest, PosesSurviveTheWireWithinTheirSteps) {
    struct Case {
        Vector3 position;
        float yaw;
        Vector3 velocity;
        float yawSpeed;
    };
    // Velocity travels in steps of 0.01 in 16 bits, so 500 would need 50000 and is clamped to
    // 32767, that is 327.67. Yaw speed has steps of 1, so 40000 becomes 32767. Without the clamp
    // such values would wrap and change sign.
    const Case cases[] = {{{12.5f, 0.05f, -40.25f}, 90, {3.21f, -9.8f, 0}, 120},
                          {{-250, 30, 999}, 359.9f, {0, 0, 0}, -720},
                          {{0, -1000, 0}, 0, {500, 0, -500}, 40000}};  // speeds beyond int16 clamp
    for (const Case& c : cases) {
        const Value packed =
            CompactPose::Pack(c.position, Quaternion::Euler(0, c.yaw, 0), c.velocity, c.yawSpeed);
        ASSERT_EQ(packed.Bytes()->size(), CompactPose::kBytes);
        const auto pose = CompactPose::Expand(packed);
        ASSERT_TRUE(pose.has_value());
        // Compared exactly, since positions are not rounded, unlike the speeds, whose tolerances
        // sit at about half a step.
        EXPECT_EQ((*pose)[0].AsVector3(), c.position);
        // Directions are compared instead of angles, because 359.9 and -0.1 degrees are the same
        // heading but far apart as numbers.
        const Vector3 forward = (*pose)[1].AsQuaternion().Forward();
        const Vector3 expected = Quaternion::Euler(0, c.yaw, 0).Forward();
        EXPECT_NEAR(Distance(forward, expected), 0.0f, 1e-3f) << c.yaw;
        const Vector3 velocity = (*pose)[2].AsVector3();
        EXPECT_NEAR(velocity.x, std::clamp(c.velocity.x, -327.67f, 327.67f), 0.006f);
        EXPECT_NEAR(velocity.y, c.velocity.y, 0.006f);
        EXPECT_NEAR((*pose)[3].AsFloat(), std::clamp(c.yawSpeed, -32767.0f, 32767.0f), 0.5f);
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Packing accepts a NaN and expanding refuses it, so the check is on the receiving side. A
    // byte array of the wrong size and a value that is no byte array give an empty result too.
    EXPECT_FALSE(CompactPose::Expand(CompactPose::Pack({nan, 0, 0}, {}, {}, 0)).has_value());
    EXPECT_FALSE(CompactPose::Expand(Value(ByteArray(5, 0))).has_value());
    EXPECT_FALSE(CompactPose::Expand(Value(3)).has_value());
}

TEST_F(RemoteBodyTest, TheKillCameraLetsGoOfADestroyedBody) {
    TPSPlayerController& body = Body("1102;1201;1304;1401");
    GameObject& camera = scene.engine.CreateGameObject("SceneCamera");
    auto* follow = camera.AddComponent<FollowEnemy>();
    follow->SetEnemy(body.gameObject());
    // Worked out while the body still exists, since the reference must not be used after Destroy.
    // The camera sits 2.5 in front of the body and 1.8 up, and takes that place within SetEnemy,
    // before any frame runs.
    const Vector3 expected =
        body.transform().position() + body.transform().forward() * 2.5f + Vector3{0, 1.8f, 0};
    EXPECT_NEAR(Distance(camera.transform().position(), expected), 0.0f, 1e-4f);
    scene.engine.Destroy(body.gameObject());
    scene.Run(0.2f);
    EXPECT_EQ(follow->Enemy(), nullptr);
    const Vector3 parked = camera.transform().position();
    scene.Run(0.2f);
    // Exact equality is intended: with no body to follow, the camera keeps its last place and must
    // not be moved at all.
    EXPECT_EQ(camera.transform().position(), parked);
}

}  // namespace
}  // namespace sf::test
