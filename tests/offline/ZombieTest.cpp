// Zombies: strength with their bonuses, the state table, hit reactions, deaths
// and their clips, head shots, hands armed only inside the attack clip's window,
// walking by root motion along navigation paths, and idling without a target.
#include <gtest/gtest.h>

#include <cmath>

#include "OfflineFixture.h"
#include "combat/FPSPlayerOfflineController.h"
#include "offline/OfflineRandom.h"
#include "offline/SteerPathFollowCompac.h"

namespace sf::test {
namespace {

// Runs zombies on a flat floor, with an in-process navigation surface that counts path queries and
// a recorder standing in for the match. Spawn builds a zombie, gives it position, strength and
// target, and steps one frame to start it. The tests then move the target and call the state
// check, the attack events or GetHit directly, or let frames and the animator drive everything.
// Tests of plain state logic leave the animator out, so no clip event arms or disarms the hands
// behind their back.
class ZombieTest : public ::testing::Test {
protected:
    ZombieTest() {
        AddFloor(navigation);
        // A fixed seed makes the variants, reach and death clips the same on each run.
        OfflineRandom::Shared().Seed(7);
    }

    ZombieController& Spawn(Vector3 position, bool withAnimator = true, std::int32_t hpPlus = 0) {
        GameObject* object = BuildZombie(engine, withAnimator, hpPlus);
        object->transform().SetPosition(position);
        auto* zombie = object->GetComponent<ZombieController>();
        zombie->SetParams(100, 10);
        zombie->SetEnemyId(1);
        zombie->SetPlayerTransform(&target.transform());
        engine.StepFrame(kFrame);  // starts it
        return *zombie;
    }

    static bool AnyHandArmed(const ZombieController& zombie) {
        return zombie.scriptEnemyAttackLeft->IsArmed() || zombie.scriptEnemyAttackRight->IsArmed();
    }

    Engine engine;
    InProcessNavigation navigation;
    // Declared after navigation and so destroyed before the object it points to. matchService
    // follows match for the same reason.
    ScopedService<Navigation> navigationService{&navigation};
    EnemyMatchRecorder match;
    ScopedService<EnemyMatch> matchService{&match};
    GameObject& target = engine.CreateGameObject("Player");
};

// Both bonuses are percentages. 200 with 25 percent gives 250 hit points while hpMax stays at 200.
// Damage is rounded after the sum: 7 + 3.5 = 10.5 becomes 10, whereas rounding the bonus first
// would give 11. The hands carry the raised value once a frame has run.
TEST_F(ZombieTest, BonusesRaiseHitPointsAndDamageButNotTheBase) {
    GameObject* object = BuildZombie(engine, false, 25, 50);
    auto* zombie = object->GetComponent<ZombieController>();
    zombie->SetParams(200, 7);
    EXPECT_EQ(zombie->hpMax, 200);
    EXPECT_EQ(zombie->Hp(), 250);
    EXPECT_EQ(zombie->damage, 10) << "7 + 3.5 rounds half to even";
    engine.StepFrame(kFrame);
    EXPECT_EQ(zombie->scriptEnemyAttackLeft->Damage(), 10);
    EXPECT_EQ(zombie->scriptEnemyAttackRight->Damage(), 10);
}

TEST_F(ZombieTest, StartDrawsItsVariantsAndReach) {
    for (int i = 0; i < 30; ++i) {
        ZombieController& zombie = Spawn({static_cast<float>(i), 0, 50}, true);
        EXPECT_TRUE(zombie.standUpType == 1 || zombie.standUpType == 2 || zombie.standUpType == 3 ||
                    zombie.standUpType == 20);
        // attackRange holds a squared distance, so a reach between 4.5 and 5.5 appears as 20.25 to
        // 30.25. The small tolerance covers float rounding at the lower end.
        EXPECT_GE(zombie.attackRange, 4.5f * 4.5f - 1e-3f);
        EXPECT_LT(zombie.attackRange, 5.5f * 5.5f);
        EXPECT_EQ(zombie.state, ZombieController::kStateWalking);
        const auto* animator = zombie.GetComponent<Animator>();
        EXPECT_EQ(animator->GetInteger("StandUpType"), zombie.standUpType);
        EXPECT_GE(animator->GetInteger("WalkType"), 1);
        EXPECT_LE(animator->GetInteger("WalkType"), 8);
    }
}

TEST_F(ZombieTest, StateTableByDistance) {
    ZombieController& zombie = Spawn({0, 0, 0}, false);
    // Replaces the random draw with a reach of 5, squared, so that 4.9 lies inside and 6 outside
    // on every run.
    zombie.attackRange = 25;
    zombie.state = ZombieController::kStateWalking;
    struct Step {
        float distance;
        int expected;
    };
    // Walking, closing in, attacking, staying in the attack at 1.2, back at 1.5.
    for (const Step& step : {Step{6, 2}, Step{4.9f, 3}, Step{2, 3}, Step{0.9f, 4}, Step{1.2f, 4},
                             Step{1.5f, 3}, Step{0.5f, 4}}) {
        // The steps share one zombie, so each expectation depends on the state before it. 1.2
        // still means attacking because 0.9 began the attack. The gap between the limits for
        // entering and leaving keeps the state from flickering at the edge.
        target.transform().SetPosition({step.distance, 0, 0});
        zombie.CheckToUpdateState();
        EXPECT_EQ(zombie.state, step.expected) << step.distance;
    }
    zombie.state = ZombieController::kStateWalking;
    target.transform().SetPosition({0.5f, 0, 0});
    zombie.CheckToUpdateState();
    EXPECT_EQ(zombie.state, 4) << "straight from walking when within 1";
}

// OnAttack is called by hand in place of the clip's event. The hands have to be disarmed by the
// state change itself, because a clip that is cut short may never reach the event that ends the
// blow.
TEST_F(ZombieTest, LeavingTheAttackDisarmsTheHands) {
    ZombieController& zombie = Spawn({0, 0, 0}, false);
    target.transform().SetPosition({0.5f, 0, 0});
    zombie.CheckToUpdateState();
    zombie.OnAttack();
    EXPECT_TRUE(AnyHandArmed(zombie));
    target.transform().SetPosition({1.5f, 0, 0});
    zombie.CheckToUpdateState();
    EXPECT_EQ(zombie.state, 3);
    EXPECT_FALSE(AnyHandArmed(zombie));
}

// The second hit lands at 0.3 s and the state is read at 0.55 s. Had it restarted the half second,
// the zombie would still be reacting until 0.8 s. Both hits still cost hit points, 100 - 10 - 10 =
// 80.
TEST_F(ZombieTest, HitDuringAnAttackDisarmsAndReactsHalfASecond) {
    ZombieController& zombie = Spawn({0, 0, 0}, false);
    target.transform().SetPosition({0.5f, 0, 0});
    zombie.CheckToUpdateState();
    zombie.OnAttack();
    zombie.GetHit(10, OfflineTarget::kBodyHit);
    EXPECT_EQ(zombie.state, ZombieController::kStateHit);
    EXPECT_FALSE(AnyHandArmed(zombie));
    target.transform().SetPosition({3, 0, 0});  // within reach, not within a blow
    engine.RunFor(0.3f, kFrame);
    zombie.GetHit(10, OfflineTarget::kBodyHit);
    engine.RunFor(0.25f, kFrame);
    EXPECT_EQ(zombie.state, ZombieController::kStateClosingIn) << "the first hit's timer is not cancelled";
    EXPECT_EQ(zombie.Hp(), 80);
}

// The hit kind narrows the clip range: 0 and 1 allow 1 to 7, kinds 2 and 4 allow 3 to 7, and 3
// allows 1 to 2. Variant 20 has its own clip 20 for kinds 0 and 2, but kind 4 overrides it. Kinds
// 1 and 2 count as head shots.
TEST_F(ZombieTest, DeathClipsByVariantAndHitKind) {
    struct Case {
        int standUp, type;
        int minDie, maxDie;  // "DieN" range, or 20
        bool isHeadshot;
    };
    for (const Case& c : {Case{1, 0, 1, 7, false}, Case{2, 1, 1, 7, true}, Case{3, 2, 3, 7, true},
                          Case{1, 4, 3, 7, false}, Case{2, 3, 1, 2, false}, Case{20, 0, 20, 20, false},
                          Case{20, 2, 20, 20, true}, Case{20, 4, 3, 7, false}}) {
        // The clip is drawn at random within its range, so each case is repeated to sample several
        // draws.
        for (int repeat = 0; repeat < 8; ++repeat) {
            ZombieController& zombie = Spawn({0, 0, 80}, false);
            zombie.standUpType = c.standUp;
            // The recorder keeps counting across all cases, so each kill is measured against the
            // values just before it.
            const int headshotsBefore = match.headshots, killsBefore = match.killed;
            zombie.GetHit(1000, c.type);
            ASSERT_EQ(zombie.state, ZombieController::kStateDead);
            // Dropping the three letters of "Die" leaves the number, so "Die5" reads as 5.
            const int die = std::stoi(zombie.DeathAnimation().substr(3));
            EXPECT_GE(die, c.minDie) << c.standUp << "/" << c.type;
            EXPECT_LE(die, c.maxDie) << c.standUp << "/" << c.type;
            EXPECT_EQ(match.killed, killsBefore + 1);
            EXPECT_EQ(match.headshots, headshotsBefore + (c.isHeadshot ? 1 : 0));
            zombie.GetHit(1000, c.type);
            EXPECT_EQ(match.killed, killsBefore + 1) << "a dead zombie ignores hits";
        }
    }
}

TEST_F(ZombieTest, DeadZombieIsRemovedThreeSecondsLater) {
    ZombieController& zombie = Spawn({0, 0, 0}, true);
    // The zombie reference can't be used after the removal, so a handle is kept that reads as null
    // once the object is gone. The two runs look at 2.9 s and 3.1 s, on either side of the delay.
    const ObjectRef<GameObject> object = zombie.gameObject().ref();
    zombie.GetHit(1000, OfflineTarget::kBodyHit);
    EXPECT_EQ(zombie.GetComponent<Animator>()->CurrentState(), zombie.DeathAnimation());
    engine.RunFor(2.9f, kFrame);
    EXPECT_TRUE(object.Get());
    engine.RunFor(0.2f, kFrame);
    EXPECT_FALSE(object.Get());
}

TEST_F(ZombieTest, HandsAreArmedOnlyBetweenTheAttackEvents) {
    target.transform().SetPosition({0, 0, 0.6f});
    ZombieController& zombie = Spawn({0, 0, 0}, true);
    const auto* animator = zombie.GetComponent<Animator>();
    int armedFrames = 0;
    for (int frame = 0; frame < 60 * 10; ++frame) {
        // Root motion may shift the zombie during its clips, so the target is put back 0.6 in
        // front of it each frame. Otherwise the distance could grow past the attack limit and end
        // the attack.
        target.transform().SetPosition(zombie.transform().position() + Vector3{0, 0, 0.6f});
        engine.StepFrame(kFrame);
        if (!AnyHandArmed(zombie)) continue;
        ++armedFrames;
        ASSERT_EQ(animator->CurrentState(), "Attack");
        // StateTime keeps growing while the clip loops, so the remainder over one second gives the
        // place within the current swing.
        const float phase = std::fmod(animator->StateTime(), 1.0f);
        EXPECT_GE(phase, 0.35f - 1e-3f);
        // The late side allows two extra frames, up to about 0.683, because the state is seen
        // after whole frames and not at the instant of the event.
        EXPECT_LE(phase, 0.65f + 2 * kFrame);
    }
    // Without this check a zombie that never armed its hands would pass, as the loop skips all
    // unarmed frames.
    EXPECT_GT(armedFrames, 0) << "the zombie never struck";
    EXPECT_EQ(zombie.state, ZombieController::kStateAttacking);
}

// The test never moves the zombie after spawning it. The gain of more than 3 has to come from
// path, steering and walk clip working together, and the query count shows that the path is
// renewed on the way.
TEST_F(ZombieTest, WalksAlongItsPathByRootMotion) {
    target.transform().SetPosition({20, 0, 0});
    ZombieController& zombie = Spawn({0, 0, 0}, true);
    const float before = Distance(zombie.transform().position(), target.transform().position());
    engine.RunFor(12, kFrame);
    const float after = Distance(zombie.transform().position(), target.transform().position());
    EXPECT_LT(after, before - 3) << "from " << before << " to " << after;
    EXPECT_GT(zombie.transform().forward().x, 0.7f) << "turned toward the target";
    EXPECT_GT(navigation.pathQueryCount(), 1) << "repaths as it goes";
}

// The floor lies at height 0 and ends 100 from the origin. A target 1.5 above it is projected
// down, so the last corner has height 0, while one at 500 has no mesh close enough.
TEST_F(ZombieTest, TargetOffTheMeshIsProjectedOntoIt) {
    ZombieController& zombie = Spawn({0, 0, 0}, false);
    zombie.FindPathToTarget({10, 1.5f, 0});
    ASSERT_GE(zombie.path.corners.size(), 2u);
    EXPECT_FLOAT_EQ(zombie.path.corners.back().y, 0);
    // Cleared so that an empty list afterwards proves that the failed search wrote nothing.
    zombie.path.corners.clear();
    zombie.FindPathToTarget({500, 0, 0});
    EXPECT_TRUE(zombie.path.corners.empty()) << "a target far off the mesh keeps the old path";
}

// Contact is simulated by calling OnTriggerEnter directly. It hurts once, 100 - 15 = 85, and needs
// both an armed hand and an object tagged Player. The disarmed hand, the crate and the contact
// after OffAttack each leave the hit points alone.
TEST_F(ZombieTest, ArmedHandsHurtThePlayerTheyTouch) {
    auto* body = target.AddComponent<FPSPlayerOfflineController>();
    target.SetTag("Player");
    body->SetHpMax(100);
    ZombieController& zombie = Spawn({0, 0, 0}, false);
    zombie.SetPlayerTransform(&target.transform());
    zombie.SetParams(100, 15);
    engine.StepFrame(kFrame);
    ASSERT_EQ(body->Hp(), 100);
    EnemyAttack& hand = *zombie.scriptEnemyAttackLeft;
    hand.OnTriggerEnter(target);
    EXPECT_EQ(body->Hp(), 100) << "a disarmed hand takes no contact";
    target.transform().SetPosition({0.5f, 0, 0});
    zombie.CheckToUpdateState();
    zombie.OnAttack();
    hand.OnTriggerEnter(target);
    EXPECT_EQ(body->Hp(), 85);
    GameObject& crate = engine.CreateGameObject("crate");
    hand.OnTriggerEnter(crate);
    EXPECT_EQ(body->Hp(), 85) << "only what is tagged Player";
    zombie.OffAttack();
    hand.OnTriggerEnter(target);
    EXPECT_EQ(body->Hp(), 85);
}

// Built without Spawn, which would set a target. Eight seconds with the animator running must
// produce no drift, and the query count of zero shows that no path was even asked for.
TEST_F(ZombieTest, WithoutATargetItStandsStill) {
    GameObject* object = BuildZombie(engine, true);
    auto* zombie = object->GetComponent<ZombieController>();
    zombie->SetParams(100, 10);
    engine.RunFor(8, kFrame);
    EXPECT_LT(object->transform().position().Magnitude(), 1e-3f);
    EXPECT_EQ(navigation.pathQueryCount(), 0);
    EXPECT_FALSE(AnyHandArmed(*zombie));
}

}  // namespace
}  // namespace sf::test
