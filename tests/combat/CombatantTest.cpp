// The combatant model: hits, spawn protection, one death per body and device,
// kill credit, the owner's and the remote body's death, and the remote calls.
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <set>

#include "CombatScene.h"
#include "combat/FPSPlayerController.h"
#include "combat/PeerFaults.h"
#include "platform/animation/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Image.h"

namespace sf::test {
namespace {

// These numbers serve both as player ids and as the view ids remote calls are delivered to.
// Integer division by 1000 gives the sender that Deliver takes last: 2001 / 1000 is 2, so a call
// on view 2001 from sender 2 comes from that body's owner, and one from sender 3 does not.
constexpr std::int32_t kShooter = 1001;  // this device's player
constexpr std::int32_t kVictim = 2001;
constexpr std::int32_t kOther = 3001;

// Each test gets its own scene with kShooter as the local player, so kill and head-shot counters
// start fresh and need resetting only between the cases of one test.
class CombatantTest : public ::testing::Test {
protected:
    CombatantTest() { scene.match.localPlayerId = kShooter; }
    CombatScene scene;
};

// Both halves bracket the end of the protection with one hit just before it and one just after, so
// a change of the time in either direction fails. The bodies are built by hand here because their
// age since creation is what counts.
TEST_F(CombatantTest, SpawnProtectionBlocksHitsForItsTime) {
    GameObject& root = scene.engine.CreateGameObject("Fresh");
    auto* body = root.AddComponent<TPSPlayerController>();
    body->SetHpMax(100);
    scene.engine.StepFrame(CombatScene::kFrame);
    ASSERT_EQ(body->Hp(), 100);
    body->GetShot(30, kShooter);
    scene.Run(2.0f);
    body->GetShot(30, kShooter);
    EXPECT_EQ(body->Hp(), 100) << "protected for 2.1 s on other devices";
    // Brings the body's age to 2.2 s plus one frame, just past the 2.1 s limit, so the same hit
    // that was ignored now takes 100 to 70.
    scene.Run(0.2f);
    body->GetShot(30, kShooter);
    EXPECT_EQ(body->Hp(), 70);

    GameObject& own = scene.engine.CreateGameObject("Own");
    auto* player = own.AddComponent<FPSPlayerController>();
    player->SetHpMax(100);
    // 2.5 s lies past the 2.1 s of a remote body but inside the owner's 3 s, so this hit also
    // shows that the two limits differ.
    scene.Run(2.5f);
    player->GetShot(30, kOther);
    EXPECT_EQ(player->Hp(), 100) << "protected for 3 s on the owner's device";
    scene.Run(0.6f);
    player->GetShot(30, kOther);
    EXPECT_EQ(player->Hp(), 70);
}

TEST_F(CombatantTest, HitsLowerHitPointsDownToZeroAndOnlyAZeroKills) {
    struct Case {
        const char* name;
        std::int32_t hpBefore, damage, hpAfter;
        bool dies, isHurt;
    };
    // Each row starts from a living body. Hit points stop at both ends: 40 - 500 gives 0, not
    // -460, and 100 minus -50 stays 100, so damage below zero cannot heal past the maximum.
    const Case cases[] = {
        {"zero damage still hurts and redraws", 100, 0, 100, false, true},
        {"wound", 100, 40, 60, false, true},
        {"exactly to zero kills", 40, 40, 0, true, true},
        {"overkill stops at zero", 40, 500, 0, true, true},
        {"negative damage heals nothing", 100, -50, 100, false, true},
    };
    std::int32_t viewId = 5001;
    for (const Case& c : cases) {
        TPSPlayerController& body = scene.AddRemoteBody(viewId++, {0, 0, 10}, 100);
        auto* bar = body.gameObject().AddComponent<Image>();
        body.hpBar = bar;
        // A fill of 0.5 matches no expected result. With zero damage the hit points stay 100, so
        // only a redraw can move the bar from 0.5 to 1.0.
        bar->SetFillAmount(0.5f);
        // Reaches the starting hit points through an ordinary hit: for hpBefore 40 it deals 60 to
        // a body of 100. Rows that start at 100 skip it, so the hit under test is their first.
        if (c.hpBefore != 100) body.GetShot(100 - c.hpBefore, kOther);
        scene.match.bloodSplatters.clear();
        body.GetShot(c.damage, kOther);
        EXPECT_EQ(body.Hp(), c.hpAfter) << c.name;
        EXPECT_EQ(body.State() == BasePlayerController::kStateDead, c.dies) << c.name;
        EXPECT_FLOAT_EQ(bar->fillAmount(), c.hpAfter / 100.0f) << c.name;
    }

    TPSPlayerController& dead = scene.AddRemoteBody(viewId++, {0, 0, 10}, 50);
    dead.GetShot(50, kOther);
    // The loop above has already left entries in the list, so the count is taken after this body's
    // own death and compared with itself rather than with 1.
    const int removals = static_cast<int>(scene.match.removedPlayers.size());
    dead.GetShot(10, kOther);
    EXPECT_EQ(dead.Hp(), 0);
    EXPECT_EQ(static_cast<int>(scene.match.removedPlayers.size()), removals) << "a hit at 0 does nothing";
}

// A remote copy may die early from a local hit, but credit waits for the owner's report. The
// sequence is a local kill, a second hit, a stray tracer call, the report and a repeated report;
// the body must be removed once and credited at most once.
TEST_F(CombatantTest, TwoKillingHitsInOneFrameKillOnceAndTheOwnersReportNamesTheOneKiller) {
    struct Case {
        const char* name;
        std::int32_t reportedKiller;
        int kills;
    };
    const Case cases[] = {
        {"the owner saw this device's hit land first", kShooter, 1},
        {"the owner saw the other player's hit land first", kOther, 0},
    };
    // Steps of 2000 give the bodies the ids 2001 and 4001, which keeps them clear of kOther's
    // 3001, the killer named in these calls.
    std::int32_t viewId = kVictim;
    for (const Case& c : cases) {
        scene.match.kills = 0;
        scene.match.killEffects.clear();
        scene.match.removedPlayers.clear();
        scene.match.dieSounds = 0;
        TPSPlayerController& body = scene.AddRemoteBody(viewId, {0, 0, 10}, 100);
        // The shooter's own body hit runs locally at once and kills this copy;
        // another player's hit is still in flight in the same frame.
        scene.network.SendCall(viewId, kGetShotCall, ReceiverGroup::All, {Value(120), Value(kShooter)});
        // ReceiverGroup::All includes the sending device, so the 120 damage has already reached
        // this copy when SendCall returns; no frame is stepped in between.
        EXPECT_EQ(body.State(), BasePlayerController::kStateDead) << c.name;
        EXPECT_EQ(scene.match.kills, 0) << c.name << ": no credit before the owner names the killer";
        // Arrives at a copy that is already dead. It must neither remove the player a second time
        // nor change who gets the credit.
        scene.network.Deliver(viewId, kGetShotCall, {Value(120), Value(kOther)}, kOther / 1000);
        // The owner may still be firing on its own device when this copy is dead, so a tracer call
        // must find the view registered and leave the death as it is.
        scene.network.Deliver(viewId, kPunFireCall, {Value(Vector3{0, 1, 0}), Value(Vector3{0, 0, 1}), Value(100.0f)},
                              viewId / 1000);
        EXPECT_TRUE(scene.network.HasView(viewId)) << c.name << ": the dead copy waits for the owner's report";
        scene.network.Deliver(viewId, kDestroyOnNetworkCall, {Value(c.reportedKiller)}, viewId / 1000);
        // The repeat names kShooter on purpose. If a second report were handled, the row where
        // kOther killed would count 1 kill instead of 0, and the other row 2 instead of 1.
        scene.network.Deliver(viewId, kDestroyOnNetworkCall, {Value(kShooter)}, viewId / 1000);
        scene.engine.StepFrame(CombatScene::kFrame);

        EXPECT_EQ(scene.match.kills, c.kills) << c.name;
        EXPECT_EQ(scene.match.killEffects.size(), static_cast<std::size_t>(c.kills)) << c.name;
        // One entry in spite of two killing hits and two reports; the same holds for the single
        // death sound below.
        EXPECT_EQ(scene.match.removedPlayers, std::vector<std::int32_t>{viewId}) << c.name;
        EXPECT_EQ(scene.match.dieSounds, 1) << c.name;
        EXPECT_EQ(scene.match.headShots, 0) << c.name;
        EXPECT_FALSE(scene.network.HasView(viewId)) << c.name << ": after the report the body answers no call";
        viewId += 2000;
    }
}

// The bodies here take no local hit: the owner's report alone kills them and decides the credit.
TEST_F(CombatantTest, KillCreditGoesOnlyToThisDevicesPlayer) {
    struct Case {
        const char* name;
        std::int32_t localPlayerId, killer;
        int kills;
    };
    // In the last row killer and local player are both 0. Comparing the two ids for equality would
    // award a kill there, so 0 has to be ruled out as a killer first.
    const Case cases[] = {
        {"killed by this device's player", kShooter, kShooter, 1},
        {"killed by another player", kShooter, kOther, 0},
        {"killer unknown", kShooter, 0, 0},
        {"killer unknown while this player has no body", 0, 0, 0},
    };
    std::int32_t viewId = 6001;
    for (const Case& c : cases) {
        scene.match.localPlayerId = c.localPlayerId;
        scene.match.kills = 0;
        TPSPlayerController& body = scene.AddRemoteBody(viewId, {0, 0, 10}, 100);
        scene.network.Deliver(viewId, kDestroyOnNetworkCall, {Value(c.killer)}, viewId / 1000);
        // The report kills a copy that still has all its 100 hit points, so the dead state cannot
        // be derived from the hit points alone.
        EXPECT_EQ(body.State(), BasePlayerController::kStateDead) << c.name;
        EXPECT_EQ(scene.match.kills, c.kills) << c.name;
        viewId += 1000;
    }
}

// The kill and head-shot counters are not reset between the four bodies, so each expectation is a
// running total over those before it.
TEST_F(CombatantTest, AHeadShotKillCountsAHeadShotOnlyWithTheCreditedKill) {
    TPSPlayerController& head = scene.AddRemoteBody(kVictim, {0, 0, 10}, 300);
    // The two head shots deal 500 against 300 hit points. Counting per hit would read 2 here,
    // while the rule is one head shot for one credited kill.
    head.GetShotByHead(100, kShooter);
    head.GetShotByHead(400, kShooter);
    EXPECT_EQ(scene.match.headShots, 0) << "nothing counts before the owner's report";
    scene.network.Deliver(kVictim, kDestroyOnNetworkCall, {Value(kShooter)}, kVictim / 1000);
    EXPECT_EQ(scene.match.headShots, 1);
    EXPECT_EQ(scene.match.kills, 1);

    TPSPlayerController& body = scene.AddRemoteBody(kOther, {0, 0, 10}, 100);
    body.GetShot(100, kShooter);
    scene.network.Deliver(kOther, kDestroyOnNetworkCall, {Value(kShooter)}, kOther / 1000);
    EXPECT_EQ(scene.match.headShots, 1) << "a body-shot kill is no head shot";
    EXPECT_EQ(scene.match.kills, 2);

    // This device's head shot killed its copy, but the owner died of another player's hit first.
    TPSPlayerController& taken = scene.AddRemoteBody(kOther + 1000, {0, 0, 10}, 100);
    taken.GetShotByHead(1000, kShooter);
    // The owner names kVictim as killer, so this device's fatal head shot must leave both totals
    // where they were, at 1 and 2.
    scene.network.Deliver(kOther + 1000, kDestroyOnNetworkCall, {Value(kVictim)}, (kOther + 1000) / 1000);
    EXPECT_EQ(scene.match.headShots, 1);
    EXPECT_EQ(scene.match.kills, 2);

    // A body whose owner reported its death keeps lying with hit points left; a
    // head shot on it counts nothing.
    TPSPlayerController& corpse = scene.AddRemoteBody(kOther + 2000, {0, 0, 10}, 100);
    scene.network.Deliver(kOther + 2000, kDestroyOnNetworkCall, {Value(kOther)}, (kOther + 2000) / 1000);
    corpse.GetShotByHead(1000, kShooter);
    // Still the full 100: the report changes the state and leaves the hit points, and a hit on a
    // dead body returns without lowering them.
    EXPECT_EQ(corpse.Hp(), 100);
    EXPECT_EQ(scene.match.headShots, 1);
    EXPECT_EQ(scene.match.kills, 2);
}

TEST_F(CombatantTest, OwnerDeathShowsThePanelClearsBufferedCallsAndTellsTheOthers) {
    GameObject& own = scene.engine.CreateGameObject("Own");
    auto* player = own.AddComponent<FPSPlayerController>();
    player->SetHpMax(100);
    player->SetPlayerId(kShooter);
    // Marks the view as owned by this device. Ownership decides which side of the death runs: the
    // owner dies by its own hit points and reports it, while copies follow the report.
    scene.network.SetMine(kShooter, true);
    auto* bar = own.AddComponent<Image>();
    player->hpBar = bar;
    // Outlasts the 3 s protection of the owner's player; any earlier and the hits below would be
    // ignored.
    scene.Run(3.1f);

    scene.network.Deliver(kShooter, kGetShotCall, {Value(30), Value(kOther)}, kOther / 1000);
    EXPECT_EQ(scene.match.bloodSplatters, std::vector<std::int32_t>{kOther});
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.7f);
    // Even with the owner's own sender number, 1, this call must not kill. The owner is the source
    // of the report, so obeying one would end a life with 70 hit points left.
    scene.network.Deliver(kShooter, kDestroyOnNetworkCall, {Value(kOther)}, kShooter / 1000);
    EXPECT_EQ(player->State(), BasePlayerController::kStateAlive) << "ignored on the owner's device";

    // The 70 left after the first hit minus 70 is 0, so this hit starts the death that the
    // following checks expect exactly once.
    scene.network.Deliver(kShooter, kGetShotCall, {Value(70), Value(kOther)}, kOther / 1000);
    player->Die(kOther);  // a second death is ignored
    EXPECT_EQ(scene.match.killedPanels, std::vector<std::int32_t>{kOther});
    EXPECT_EQ(scene.network.bufferRemovals(), 1);
    const auto destroys = scene.network.SentNamed(kDestroyOnNetworkCall);
    ASSERT_EQ(destroys.size(), 1u);
    // Others, not All: the owner has already died locally and would only be sent its own report.
    EXPECT_EQ(destroys[0].receivers, ReceiverGroup::Others);
    EXPECT_EQ(destroys[0].args[0].AsInt(), kOther);

    // The reference turns false when the object is destroyed, so it can be tested after own itself
    // has become invalid. At 0.1 s it must still hold, at 0.3 s no longer.
    const ObjectRef<GameObject> ownRef = own.ref();
    scene.engine.StepFrame(0.1f);
    EXPECT_TRUE(ownRef);
    scene.Run(0.2f);
    EXPECT_FALSE(ownRef) << "destroyed 0.2 s after death";
}

TEST_F(CombatantTest, LeavingTheMatchTellsTheOthersWithoutAKiller) {
    GameObject& own = scene.engine.CreateGameObject("Own");
    auto* player = own.AddComponent<FPSPlayerController>();
    player->SetHpMax(100);
    player->SetPlayerId(kShooter);
    scene.network.SetMine(kShooter, true);
    scene.engine.StepFrame(CombatScene::kFrame);
    player->RemoveFromNetwork();
    EXPECT_TRUE(scene.match.killedPanels.empty());
    EXPECT_EQ(scene.network.bufferRemovals(), 1);
    ASSERT_EQ(scene.network.SentNamed(kDestroyOnNetworkCall).size(), 1u);
    // Killer 0 means nobody: receivers still remove the body but credit no kill, as the table in
    // KillCreditGoesOnlyToThisDevicesPlayer shows.
    EXPECT_EQ(scene.network.SentNamed(kDestroyOnNetworkCall)[0].args[0].AsInt(), 0);
    // Leaving has already ended this life, so a late death must not send a second report that
    // names a killer.
    player->Die(kOther);
    EXPECT_EQ(scene.network.SentNamed(kDestroyOnNetworkCall).size(), 1u) << "gone already";
}

TEST_F(CombatantTest, OwnerHitPointsReachRemoteBodiesAndStrangersAreIgnored) {
    TPSPlayerController& body = scene.AddRemoteBody(kVictim, {0, 0, 10}, 100);
    auto* bar = body.gameObject().AddComponent<Image>();
    body.hpBar = bar;
    body.GetShot(60, kOther);
    // The owner's value replaces the local one in either direction: the copy stood at 100 - 60 =
    // 40 and goes up to 90.
    scene.network.Deliver(kVictim, kUpdateNetworkHpCall, {Value(90)}, kVictim / 1000);
    EXPECT_EQ(body.Hp(), 90);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.9f) << "the remote body redraws its bar";

    LogCapture capture;
    // Sender 3 does not own view 2001, so it may neither set hit points nor report the death. A
    // hit may come from any peer, so the two GetShot calls below fail on their arguments instead:
    // a wrong type, then a missing killer.
    scene.network.Deliver(kVictim, kUpdateNetworkHpCall, {Value(5)}, kOther / 1000);
    scene.network.Deliver(kVictim, kDestroyOnNetworkCall, {Value(kOther)}, kOther / 1000);
    scene.network.Deliver(kVictim, kGetShotCall, {Value("lots"), Value(kOther)}, kOther / 1000);
    scene.network.Deliver(kVictim, kGetShotCall, {Value(10)}, kOther / 1000);
    EXPECT_EQ(capture.Errors().size(), 1u) << "one line for the first fault of a peer";
    // All four calls are counted although one line is logged, which keeps a faulty peer from
    // flooding the log. An exact 4 needs a count of zero for this peer when the test starts.
    EXPECT_EQ(PeerFaults::Shared().Count(kOther / 1000), 4);
    EXPECT_EQ(body.Hp(), 90);
    EXPECT_EQ(body.State(), BasePlayerController::kStateAlive);
}

TEST_F(CombatantTest, RandomRemoteCallsNeverBreakTheHitPointRange) {
    TPSPlayerController& body = scene.AddRemoteBody(kVictim, {0, 0, 10}, 500);
    // The fixed seed repeats the same run, so a failure can be reproduced.
    std::mt19937 random(99);
    // The values sit around the edges of a body with 500 hit points, plus both ends of the 32-bit
    // range, where a plain subtraction such as 500 minus the minimum would overflow.
    const std::int32_t extremes[] = {0,
                                     1,
                                     -1,
                                     499,
                                     500,
                                     501,
                                     std::numeric_limits<std::int32_t>::max(),
                                     std::numeric_limits<std::int32_t>::min()};
    // One value in five is an integer; the rest are types that a hit or a hit-point update must
    // refuse. The empty value stands for an argument without content.
    const auto randomValue = [&]() -> Value {
        switch (random() % 5) {
            case 0:
                return Value(extremes[random() % std::size(extremes)]);
            case 1:
                return Value(static_cast<float>(random() % 1000) - 500.0f);
            case 2:
                return Value("x");
            case 3:
                return Value();
            default:
                return Value(Vector3{1, 2, 3});
        }
    };
    const char* const names[] = {kGetShotCall, kUpdateNetworkHpCall, kDestroyOnNetworkCall, "Unknown"};
    LogCapture quiet;
    // A well-formed random hit can kill the body, which ends the loop early; after that hits no
    // longer change anything worth checking.
    for (int i = 0; i < 2000 && body.State() == BasePlayerController::kStateAlive; ++i) {
        ValueList args;
        // Zero to three arguments cover too few, the right number and too many for these calls.
        for (std::uint32_t n = random() % 4; n > 0; --n) args.push_back(randomValue());
        // Senders vary; the owner's own reports are left out so the body lives long.
        scene.network.Deliver(kVictim, names[random() % 4], args,
                              3 + static_cast<std::int32_t>(random() % 3));
        ASSERT_GE(body.Hp(), 0);
        ASSERT_LE(body.Hp(), body.HpMax());
    }
}

TEST_F(CombatantTest, RemoteDeathPlaysItsAnimationFallsAndGoesAfterSixSeconds) {
    // Starts 3 units up so that there is room to fall once gravity sets in.
    TPSPlayerController& body = scene.AddRemoteBody(kVictim, {0, 3, 10}, 100);
    auto* animator = body.gameObject().AddComponent<Animator>();
    body.animator = animator;
    body.moveState = 1;
    body.weaponType = 1;
    body.GetShot(100, kOther);

    const std::string& death = animator->CurrentState();
    // With position 0, rfind matches only at the start, so this tests the prefix. The number after
    // it is drawn at random and stays open.
    EXPECT_EQ(death.rfind("Rifle_Death_", 0), 0u) << death;
    EXPECT_TRUE(animator->applyRootMotion);
    EXPECT_FALSE(body.bodyCollider->isTrigger());
    EXPECT_FALSE(body.headCollider->isTrigger());

    // Taken while the body lives, since body refers to a component that is gone by the end of the
    // test.
    const ObjectRef<GameObject> ref = body.gameObject().ref();
    scene.Run(1.4f);
    EXPECT_NEAR(ref->transform().position().y, 3.0f, 1e-3f) << "no gravity for 1.5 s";
    // Now 2.0 s after death, which leaves about half a second of falling. The check asks for a
    // drop of just over 0.1, so it does not depend on the exact gravity.
    scene.Run(0.6f);
    EXPECT_LT(ref->transform().position().y, 2.9f);
    // Adds up to 6.1 s, just beyond the six seconds a dead body stays.
    scene.Run(4.1f);
    EXPECT_FALSE(ref);
}

TEST(DeathAnimationTest, StanceAndWeaponChooseTheAnimation) {
    CombatRandom::Shared().Seed(7);
    struct Case {
        std::int32_t moveState, weaponType;
        const char* prefix;
        int lowest, highest;
    };
    // The order of the choice shows in the rows: weapon type 3 gives the melee set in either
    // stance, then move state 2 gives the crouch set whatever the weapon, and otherwise types 1
    // and 2 choose rifle or pistol.
    const Case cases[] = {
        {1, 2, "Pistol_Death_", 1, 1}, {1, 1, "Rifle_Death_", 1, 5},  {1, 3, "Melee_Death_", 1, 4},
        {2, 1, "Crouch_Death_", 1, 2}, {2, 2, "Crouch_Death_", 1, 2}, {2, 3, "Melee_Death_", 1, 4},
    };
    for (const Case& c : cases) {
        std::set<int> seen;
        // 200 draws for at most five variants make it practically certain that each one turns up,
        // and the seed above keeps the result the same from run to run.
        for (int i = 0; i < 200; ++i) {
            const std::string name = TPSPlayerController::DeathAnimation(c.moveState, c.weaponType);
            ASSERT_EQ(name.rfind(c.prefix, 0), 0u) << name;
            seen.insert(std::stoi(name.substr(std::string(c.prefix).size())));
        }
        EXPECT_EQ(*seen.begin(), c.lowest) << c.prefix;
        EXPECT_EQ(*seen.rbegin(), c.highest) << c.prefix;
        // The set is sorted and free of duplicates, so matching ends plus a matching size prove
        // that no number in between is missing.
        EXPECT_EQ(static_cast<int>(seen.size()), c.highest - c.lowest + 1) << c.prefix;
    }
}

}  // namespace
}  // namespace sf::test
