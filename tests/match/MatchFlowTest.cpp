// A team battle between devices of one room in one process: teams, spawns and
// the bodies each device builds, the clock, deaths and respawns with new ids,
// hits and kills across devices, late joiners and the end of the match.
#include <gtest/gtest.h>

#include "DailyMissionProgressFixture.h"
#include "MatchDevices.h"
#include "combat/CombatNetwork.h"
#include "combat/FPSPlayerController.h"
#include "combat/FollowEnemy.h"
#include "combat/TPSPlayerController.h"
#include "platform/animation/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Services.h"
#include "session/DailyMissionProgress.h"

namespace sf::test {
namespace {

// Runs each test on its own set of devices, so ids, kill counts and the clock start afresh. A test
// joins its devices, starts them, makes calls on one device and then runs all of them in lockstep,
// since a call reaches the others only while frames run. Code that touches one device directly
// activates it first.
class MatchFlowTest : public ::testing::Test {
protected:
    // `attacker`'s device hits `victim` (a view id) with `damage`, as a body hit to All.
    void Hit(MatchDevice& attacker, std::int32_t victim, std::int32_t damage) {
        // The attacker's services must be the live ones while its network sends, because the last
        // run may have left another device active.
        attacker.Activate();
        // The call is addressed to the victim's view, so it lands on that body wherever it exists.
        // All includes the attacker's own copy, so no separate local hit is needed. The second
        // argument names the shooter, who gets the credit if this hit kills.
        attacker.network.SendCall(victim, kGetShotCall, ReceiverGroup::All,
                                  {Value(damage), Value(attacker.controller->playerId)});
    }

    // Kills `victim`'s device player and waits until its next body is past spawn protection.
    void KillAndRespawn(MatchDevice& attacker, MatchDevice& victim) {
        // 500 is far above the 100 HP of a body, so one hit kills.
        Hit(attacker, victim.controller->playerId, 500);
        // The respawn comes about 9 s after the death: 3 s until the killed panel, 5 s of
        // countdown and 1 s at 00:00. The next 3.2 s outlast spawn protection, 12.7 s in all.
        // Frames of 0.05 s take 190 steps for the first part where 0.02 s would take 475.
        match.Run(9.5f, 0.05f);
        match.Run(3.2f, 0.05f);
    }

    MatchDevices match;
};

// Comparing the whole id list proves three things at once: the other player is there, is there
// once, and the device has not listed its own player as a remote body.
TEST_F(MatchFlowTest, TwoPlayersStartAndEachSeesTheOtherOnce) {
    MatchDevice& a = match.JoinAndLoad();
    MatchDevice& b = match.JoinAndLoad();
    match.StartAll();
    EXPECT_NE(a.controller->teamId, b.controller->teamId) << "the second player fills the empty team";
    ASSERT_NE(a.controller->LocalPlayer(), nullptr);
    ASSERT_NE(b.controller->LocalPlayer(), nullptr);
    EXPECT_EQ(a.controller->RemoteBodyIds(), std::vector<std::int32_t>{b.controller->playerId});
    EXPECT_EQ(b.controller->RemoteBodyIds(), std::vector<std::int32_t>{a.controller->playerId});
    const TPSPlayerController* seen = a.controller->FindRemoteBody(b.controller->playerId);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->HpMax(), 100);
    EXPECT_EQ(seen->PlayerName(), "Player2");
    EXPECT_EQ(a.controller->listFriendIdInRoom, std::vector<std::string>{"1002"});
    EXPECT_TRUE(a.controller->Ui().IsActive("CrossHair")) << "the ready countdown is over";
    const std::int32_t id = a.controller->playerId;
    a.Activate();
    a.controller->OnClickStartBattle();
    match.Run(0.1f);
    EXPECT_EQ(a.controller->playerId, id) << "a second press starts nothing";
    // If the second press had sent another spawn, b would now hold a second or a different id.
    EXPECT_EQ(b.controller->RemoteBodyIds(), std::vector<std::int32_t>{id});
}

// The test presses the start button itself, because StartAll would let the clock run past its
// first value. The match lasts 215 s: 03:35 at the press, 214 after 1 s, 15 after 199 more and 0
// after the last 15. The finish follows a second later, 216 s after the start.
TEST_F(MatchFlowTest, ClockShowsMinutesAndSecondsAndEndsOneSecondAfterZero) {
    MatchDevice& a = match.JoinAndLoad();
    match.Run(0.1f);
    a.Activate();
    a.controller->OnClickStartBattle();
    EXPECT_EQ(a.controller->Ui().Text("TxtClockCountDown"), "03:35");
    match.Run(1.0f);
    EXPECT_EQ(a.controller->Ui().Text("TxtClockCountDown"), "03:34");
    // Longer frames keep this stretch to 1990 steps. The clock counts elapsed seconds, so the
    // frame length does not change the expected value.
    match.Run(199.0f, 0.1f);
    EXPECT_EQ(a.controller->TotalTimeBattle, 15);
    EXPECT_TRUE(a.controller->Ui().IsActive("txtTimeoutCountDown")) << "the last 15 seconds";
    match.Run(15.0f, 0.1f);
    EXPECT_EQ(a.controller->Ui().Text("TxtClockCountDown"), "00:00");
    EXPECT_EQ(a.controller->gameStatus, GameController::kStatusPlaying) << "00:00 shows for a second";
    // The extra 0.05 s is more than two frames, so a rounding error in the summed frame times
    // cannot leave the last second unfinished.
    match.Run(1.05f);
    EXPECT_EQ(a.controller->gameStatus, GameController::kStatusFinished);
    EXPECT_TRUE(a.controller->Ui().IsActive("PanelVictory")) << "0 kills, 0 deaths is a win";
    // These counters are read through static calls and belong to the live device. With one device
    // in the match, that is still a.
    EXPECT_EQ(GameMaster::TeamDrovikWinCount(), 1);
    EXPECT_EQ(GameMaster::MatchCounter(), 1);
    EXPECT_EQ(a.controller->LocalPlayer(), nullptr);
    EXPECT_FALSE(a.room.IsConnected()) << "a team battle ends by leaving the room";
}

// Three devices cover the three views of one hit: the victim's own player, the shooter's copy and
// a bystander's copy. Each must go from 100 to 70; a copy that took the hit twice would show 40.
TEST_F(MatchFlowTest, AHitLowersTheVictimOnceOnEveryDeviceAndAKillCountsOnTheShooter) {
    MatchDevice& a = match.JoinAndLoad();
    MatchDevice& b = match.JoinAndLoad();
    MatchDevice& c = match.JoinAndLoad();
    match.StartAll();
    const std::int32_t victim = b.controller->playerId;
    Hit(a, victim, 30);
    match.Run(0.2f);
    EXPECT_EQ(b.controller->LocalPlayer()->Hp(), 70) << "the owner";
    EXPECT_EQ(a.controller->FindRemoteBody(victim)->Hp(), 70) << "the shooter's copy, hit once";
    EXPECT_EQ(c.controller->FindRemoteBody(victim)->Hp(), 70) << "a bystander's copy";

    // 80 on the remaining 70 HP overshoots zero, so the kill does not depend on an exact hit.
    Hit(a, victim, 80);
    match.Run(0.2f);
    EXPECT_EQ(a.controller->numberEnemyKilled, 1);
    EXPECT_EQ(c.controller->numberEnemyKilled, 0) << "only the killer's device credits the kill";
    EXPECT_EQ(b.controller->numberDeath, 1);
    EXPECT_EQ(b.controller->LocalPlayer(), nullptr);
    EXPECT_EQ(a.controller->FindRemoteBody(victim), nullptr) << "a dead body leaves the room list";
    EXPECT_EQ(c.controller->FindRemoteBody(victim), nullptr);
    // The kill is read on the victim's device and the death on the shooter's, so both must have
    // travelled through the room's player properties and not just sit in a local counter.
    const RoomPlayer* shooter = b.room.FindPlayer(a.room.LocalActorNumber());
    ASSERT_NE(shooter, nullptr);
    EXPECT_EQ(shooter->Property("k"), Value(1));
    const RoomPlayer* dead = a.room.FindPlayer(b.room.LocalActorNumber());
    EXPECT_EQ(dead->Property("d"), Value(1));
}

TEST_F(MatchFlowTest, TwoShootersFinishingOneVictimInOneFrameShareExactlyOneKill) {
    // A head shot kills the shooter's own copy at once; the other shooter's body
    // hit reaches every device. The victim's device names the one killer.
    struct Case {
        const char* name;
        bool headShotFirst;
    };
    const Case cases[] = {{"the head shot reaches the victim first", true},
                          {"the body hit reaches the victim first", false}};
    for (const Case& c : cases) {
        // A fresh room for each order starts every counter and published kill at zero, so the
        // first case cannot leak into the second.
        MatchDevices room;
        MatchDevice& a = room.JoinAndLoad();
        MatchDevice& b = room.JoinAndLoad();
        MatchDevice& victimDevice = room.JoinAndLoad();
        MatchDevice& bystander = room.JoinAndLoad();
        room.StartAll();
        const std::int32_t victim = victimDevice.controller->playerId;
        // The head shot is applied to the shooter's own copy directly and then sent to Others.
        // Sending it to All would hit that copy a second time.
        const auto headShot = [&] {
            a.Activate();
            a.controller->FindRemoteBody(victim)->GetShotByHead(1000, a.controller->playerId);
            a.network.SendCall(victim, kGetShotCall, ReceiverGroup::Others,
                               {Value(1000), Value(a.controller->playerId)});
        };
        // The body hit has no local step, so it goes to All to reach the shooter's copy as well.
        const auto bodyHit = [&] {
            b.Activate();
            b.network.SendCall(victim, kGetShotCall, ReceiverGroup::All, {Value(500), Value(b.controller->playerId)});
        };
        // Both shots are sent before any frame runs, so they fall into the same frame and only the
        // order of sending decides which one the victim's device handles first.
        if (c.headShotFirst) {
            headShot();
            bodyHit();
        } else {
            bodyHit();
            headShot();
        }
        room.Run(0.5f);

        // The killer is whoever sent first. With the head shot first that is a, with one kill and
        // one head shot. With the body hit first it is b, and a gets neither, although its own
        // copy of the victim died at once.
        MatchDevice& killer = c.headShotFirst ? a : b;
        MatchDevice& other = c.headShotFirst ? b : a;
        EXPECT_EQ(victimDevice.controller->numberDeath, 1) << c.name;
        EXPECT_EQ(killer.controller->numberEnemyKilled, 1) << c.name;
        EXPECT_EQ(other.controller->numberEnemyKilled, 0) << c.name;
        EXPECT_EQ(bystander.controller->numberEnemyKilled, 0) << c.name;
        EXPECT_EQ(a.controller->numberHeadShot, c.headShotFirst ? 1 : 0) << c.name;
        EXPECT_EQ(b.controller->numberHeadShot, 0) << c.name;
        // The victim's device is left out, because there the victim is the local player and never
        // a remote body. The other three must agree on the dead body and on both published kill
        // counts.
        for (MatchDevice* device : {&a, &b, &bystander}) {
            EXPECT_EQ(device->controller->FindRemoteBody(victim), nullptr) << c.name << " on " << device->name;
            const RoomPlayer* seen = device->room.FindPlayer(killer.room.LocalActorNumber());
            ASSERT_NE(seen, nullptr);
            EXPECT_EQ(seen->Property("k"), Value(1)) << c.name << " on " << device->name;
            const RoomPlayer* missed = device->room.FindPlayer(other.room.LocalActorNumber());
            ASSERT_NE(missed, nullptr);
            EXPECT_EQ(missed->Property("k"), Value(0)) << c.name << " on " << device->name;
        }
    }
}

// The checks follow one timeline from the death: closed at 2.9 s, open with 00:05 at 3.1 s, 00:00
// at 8.1 s with no player yet, and the new body at 9.1 s.
TEST_F(MatchFlowTest, TheKilledPanelOpensAfterThreeSecondsAndTheRespawnCarriesANewId) {
    MatchDevice& a = match.JoinAndLoad();
    MatchDevice& b = match.JoinAndLoad();
    match.StartAll();
    const std::int32_t oldId = b.controller->playerId;
    Hit(a, oldId, 500);
    match.Run(2.9f);
    EXPECT_FALSE(b.controller->Ui().IsActive("UIPanelKilled"));
    match.Run(0.2f);
    EXPECT_TRUE(b.controller->Ui().IsActive("UIPanelKilled"));
    EXPECT_EQ(b.controller->Ui().Text("TxtCountDownRespaw"), "00:05");
    // The component pointer is kept across the respawn, so the later check sees the same kill
    // camera switched off.
    const FollowEnemy* follow = b.controller->sceneCamera->gameObject().GetComponent<FollowEnemy>();
    ASSERT_NE(follow, nullptr);
    EXPECT_TRUE(follow->enabled());
    EXPECT_EQ(follow->Enemy(), &b.controller->FindRemoteBody(a.controller->playerId)->gameObject())
        << "the kill camera shows the killer";
    match.Run(5.0f);
    EXPECT_EQ(b.controller->Ui().Text("TxtCountDownRespaw"), "00:00");
    EXPECT_EQ(b.controller->LocalPlayer(), nullptr);
    match.Run(1.0f);
    ASSERT_NE(b.controller->LocalPlayer(), nullptr) << "one second after 00:00";
    EXPECT_FALSE(follow->enabled());
    EXPECT_FALSE(b.controller->Ui().IsActive("UIPanelKilled"));
    const std::int32_t newId = b.controller->playerId;
    EXPECT_NE(newId, oldId);
    // The new spawn needs a few frames to reach the other device. Its list must then hold the new
    // id alone, which also shows that the old id is gone.
    match.Run(0.2f);
    EXPECT_EQ(a.controller->RemoteBodyIds(), std::vector<std::int32_t>{newId});
}

TEST_F(MatchFlowTest, TheRespawnButtonRespawnsAtOnceAndStopsTheCountdown) {
    MatchDevice& a = match.JoinAndLoad();
    MatchDevice& b = match.JoinAndLoad();
    match.StartAll();
    Hit(a, b.controller->playerId, 500);
    // 4 s after the death the panel has been open for a second and the countdown is still running,
    // the state in which the button must cancel it.
    match.Run(4.0f);
    ASSERT_TRUE(b.controller->IsRespawnCountingDown());
    b.Activate();
    b.controller->OnClickRebattle();
    // The id is taken with no frame in between, so the button has to respawn the player within the
    // call.
    const std::int32_t afterButton = b.controller->playerId;
    EXPECT_FALSE(b.controller->IsRespawnCountingDown());
    // 4 s and 7 s make 11 s, past the 9 s at which an uncancelled countdown would have respawned
    // the player again under another id.
    match.Run(7.0f);
    EXPECT_EQ(b.controller->playerId, afterButton) << "no second respawn from the countdown";
}

// Three deaths give b four ids before c joins. Spawns left over from the dead lives must not build
// bodies on the late device, so it may show just a and b.
TEST_F(MatchFlowTest, ALateJoinerBuildsExactlyOneBodyPerLivingPlayer) {
    MatchDevice& a = match.JoinAndLoad();
    MatchDevice& b = match.JoinAndLoad();
    match.StartAll();
    for (int life = 0; life < 3; ++life) {
        KillAndRespawn(a, b);
        ASSERT_NE(b.controller->LocalPlayer(), nullptr);
    }
    MatchDevice& c = match.JoinAndLoad();
    c.Activate();
    c.controller->OnClickStartBattle();
    match.Run(0.5f);
    std::vector<std::int32_t> expected{a.controller->playerId, b.controller->playerId};
    // RemoteBodyIds is compared element by element, so the expected ids are put in ascending order
    // first.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(c.controller->RemoteBodyIds(), expected);
    c.Activate();
    // This counts bodies in the scene itself, so one that the controller had forgotten but not
    // destroyed would still be found.
    EXPECT_EQ(c.engine.FindObjectsOfType<TPSPlayerController>().size(), 2u) << "no old bodies in the scene";
}

TEST_F(MatchFlowTest, AnOutfitOutsideTheKnownSetsMapsOrIsDropped) {
    struct Case {
        std::int32_t skin;
        std::int32_t shownAs;  // 0: no body
    };
    // 3105 and 3207 are known and stay as they are. 3150 falls back to 3101 and 3260 to 3201, the
    // first outfit of their own hundred. 3999 fits neither group and builds no body.
    const Case cases[] = {{3105, 3105}, {3150, 3101}, {3260, 3201}, {3207, 3207}, {3999, 0}};
    MatchDevice& a = match.JoinAndLoad();
    MatchDevice& b = match.JoinAndLoad();
    match.StartAll();
    for (const Case& c : cases) {
        // The setters write to the live device's profile, so b must be active. Both outfit
        // settings get the same id, which makes the result independent of b's team. The body
        // already standing keeps its outfit, hence the kill and respawn before the check.
        b.Activate();
        GameMaster::SetItemIdPolicerInUser(c.skin);
        GameMaster::SetItemIdGangterInUser(c.skin);
        KillAndRespawn(a, b);
        const TPSPlayerController* body = a.controller->FindRemoteBody(b.controller->playerId);
        if (c.shownAs == 0) {
            EXPECT_EQ(body, nullptr) << c.skin;
        } else {
            ASSERT_NE(body, nullptr) << c.skin;
            EXPECT_EQ(body->characterId, c.shownAs) << c.skin;
        }
    }
}

TEST_F(MatchFlowTest, TheStreamDrivesTheRemoteBodysAnimator) {
    MatchDevice& a = match.JoinAndLoad();
    MatchDevice& b = match.JoinAndLoad();
    match.StartAll();
    b.Activate();
    // The stick vector has length 1, as 0.36 + 0.64 = 1, which gives Speed 1. Its x part becomes
    // SpeedLR 0.6 and its y part SpeedFWD 0.8 on the other device.
    b.controller->LocalPlayer()->HandleJoystick({0.6f, 0.8f});
    match.Run(0.3f);
    const TPSPlayerController* seen = a.controller->FindRemoteBody(b.controller->playerId);
    ASSERT_NE(seen, nullptr);
    ASSERT_NE(seen->animator, nullptr);
    EXPECT_NEAR(seen->animator->GetFloat("Speed"), 1.0f, 1e-4f);
    EXPECT_NEAR(seen->animator->GetFloat("SpeedFWD"), 0.8f, 1e-4f);
    EXPECT_NEAR(seen->animator->GetFloat("SpeedLR"), 0.6f, 1e-4f);
    EXPECT_EQ(seen->animator->GetInteger("MoveState"), 1);
    EXPECT_TRUE(seen->isFootStepPlaying);
    b.Activate();
    // The owner keeps moving while its pose travels, so the remote body trails it slightly and the
    // positions are compared with a tolerance.
    const Vector3 owner = b.controller->LocalPlayer()->transform().position();
    EXPECT_LT(Distance(seen->transform().position(), owner), 1.0f) << "the pose came with the stream";
}

TEST_F(MatchFlowTest, MeleeAndGrenadeKillsAdvanceTheirMissions) {
    // Stands in for the mission service and records each id with its amount, so a test can look
    // for one mission among whatever else a kill raises.
    struct Recorder : DailyMissionProgress {
        void AddMissionProgress(std::int32_t id, std::int32_t amount) override {
            added.emplace_back(id, amount);
        }
        std::vector<std::pair<std::int32_t, std::int32_t>> added;
    } missions;
    // Declared after the recorder, so it is destroyed first and the registration ends while the
    // recorder still exists.
    ScopedService<DailyMissionProgress> service(&missions);
    MatchDevice& a = match.JoinAndLoad();
    MatchDevice& b = match.JoinAndLoad();
    match.StartAll();
    a.Activate();
    // The hit call carries no weapon. The kill counts as melee, mission 22, because of what the
    // shooter's device has in hand, so the weapon must be switched before the hit.
    a.controller->LocalPlayer()->UseWeapon(3);
    match.Run(0.5f);
    Hit(a, b.controller->playerId, 500);
    match.Run(0.1f);
    EXPECT_NE(std::find(missions.added.begin(), missions.added.end(), std::pair{22, 1}),
              missions.added.end());

    // 12.7 s is one full respawn plus spawn protection; an earlier hit would not kill b again.
    match.Run(12.7f, 0.05f);
    a.Activate();
    a.controller->useGrenade();
    match.Run(2.0f);
    // Clearing drops whatever came before this kill. In the last round it also removes the 21
    // recorded in the round before, which would otherwise spoil the check for its absence.
    missions.added.clear();
    Hit(a, b.controller->playerId, 500);
    match.Run(0.1f);
    EXPECT_NE(std::find(missions.added.begin(), missions.added.end(), std::pair{21, 1}), missions.added.end())
        << "2 s after the throw";
    match.Run(12.7f, 0.05f);
    a.Activate();
    a.controller->useGrenade();
    // A kill counts for the grenade by the time since the throw: 2 s after it raises mission 21, 5
    // s after it does not.
    match.Run(5.0f);
    missions.added.clear();
    Hit(a, b.controller->playerId, 500);
    match.Run(0.1f);
    EXPECT_EQ(std::find(missions.added.begin(), missions.added.end(), std::pair{21, 1}), missions.added.end())
        << "5 s after the throw";
}

TEST_F(MatchFlowTest, AMatchEndRaisesEachPlayersMissionsByItsOwnResult) {
    MatchDevice& a = match.JoinAndLoad();
    MatchDevice& b = match.JoinAndLoad();
    // Missions are kept per device, so each one is opened with its own device active, and before
    // the start so that nothing raised in the match is missed.
    for (MatchDevice* device : {&a, &b}) {
        device->Activate();
        OpenEveryMission();
    }
    match.StartAll();
    a.Activate();
    a.controller->LocalPlayer()->UseWeapon(3);
    // Hit sends a plain body hit, which adds no head shot, so the counter is raised by hand.
    a.controller->IncreateNumberHeadShot();
    match.Run(0.5f);
    Hit(a, b.controller->playerId, 500);
    // 216 s is the whole match, 215 s and the closing second, so it ends within this run whatever
    // time has already passed.
    match.Run(216.0f, 0.1f);
    using Missions = std::map<std::int32_t, std::int64_t>;
    a.Activate();
    ASSERT_EQ(a.controller->gameStatus, GameController::kStatusFinished);
    // Both players get 2, 3 and 17. The winner alone gets 4 to 8, and 22 for the melee kill.
    // Comparing whole maps also catches a mission raised twice or on the wrong device.
    EXPECT_EQ(RaisedMissions(), (Missions{{2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {17, 1}, {22, 1}}))
        << "won on Map_08 with one melee kill and a head shot";
    b.Activate();
    EXPECT_EQ(RaisedMissions(), (Missions{{2, 1}, {3, 1}, {17, 1}})) << "lost: no kill, one death";
}

TEST(MatchMissionTest, ADeathmatchRaisesItsMissionWhenItStartsAndNoMapMissionWhenItEnds) {
    MatchDevices match{kBattleModeDeathmatch};
    // Join and load are separate here because loading the scene starts a deathmatch without a
    // button press. The missions must be open before that, or 24 would be missed.
    MatchDevice& a = match.Join();
    OpenEveryMission();
    a.LoadMatchScene();
    match.Run(0.1f);
    a.Activate();
    using Missions = std::map<std::int32_t, std::int64_t>;
    EXPECT_EQ(RaisedMissions(), (Missions{{24, 1}}));
    match.Run(216.0f, 0.1f);
    a.Activate();
    ASSERT_EQ(a.controller->gameStatus, GameController::kStatusFinished);
    // The end adds 2 to 5 to the 24 from the start, which is still counted once. 17, which both
    // sides of a team battle get, must be absent.
    EXPECT_EQ(RaisedMissions(), (Missions{{2, 1}, {3, 1}, {4, 1}, {5, 1}, {24, 1}}));
}

}  // namespace
}  // namespace sf::test
