// The offline match controller on a manual clock with a live hub: waves up to
// MaxZombieOnMap, ammunition boxes, clear and loss with stars, rewards,
// unlocking and the best-score list, the victory presentation and its coins,
// pause (also from the input's pause command), the ammo counter, and the failures a broken mission
// file or scene must survive.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "HubTestSecrets.h"
#include "OfflineFixture.h"
#include "TemporaryFolder.h"
#include "combat/FPSPlayerOfflineController.h"
#include "combat/WeaponBehaviour.h"
#include "effects/MoveCoin.h"
#include "match/ResultPresentation.h"
#include "offline/GameOfflineController.h"
#include "offline/OfflineRandom.h"
#include "platform/analytics/RecordingAnalytics.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/ScriptedPlayerInput.h"
#include "base/Log.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "session/GameMaster.h"
#include "session/LevelInfoReader.h"
#include "session/LevelInfoTable.h"
#include "session/ProfileKeys.h"

namespace sf::test {
namespace {

// Joins count points with semicolons for a ListSpawPos value. The x coordinate starts at 10 and
// grows by 3, so a count of 3 gives "10,0,20;13,0,20;16,0,20". No two points are equal, which the
// test of one use per point relies on.
std::string SpawnList(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        // The separator goes in front of all points but the first, so the list never ends in an
        // empty entry.
        if (i) text += ";";
        text += std::to_string(10 + 3 * i) + ",0,20";
    }
    return text;
}

// Each test writes its mission file, calls Play and then moves the clock by stepping the engine,
// so the outcome depends on simulated time and fixed seeds rather than on the speed of the
// machine. Stored progress, scene objects and log captures that the controller must see at its
// start have to be set up before Play.
class GameOfflineControllerTest : public ::testing::Test {
protected:
    GameOfflineControllerTest() {
        // The generator is shared by the whole process, so it is seeded again for each test.
        // Otherwise its draws would depend on which tests ran before.
        OfflineRandom::Shared().Seed(11);
        AddFloor(navigation);
        engine.resources().SetRoot(folder.Path());
        // An output stream does not create folders. Without this step WriteMission would write
        // nothing and raise no error.
        std::filesystem::create_directories(folder.Path() / "Mission");
        // Template for the player body. The CameraPos child sits 1.545 above the body's origin.
        engine.templates().Register("Prefabs/Player/FPSPlayerOffline", [](Engine& e) {
            GameObject& body = e.CreateGameObject("FPSPlayerOffline");
            body.SetTag("Player");
            GameObject& mount = e.CreateGameObject("CameraPos");
            mount.transform().SetParent(&body.transform(), false);
            mount.transform().SetLocalPosition({0, 1.545f, 0});
            return &body;
        });
        // All four zombie paths share one builder, so it makes no difference to the tests which of
        // them a wave asks for.
        for (const char* path : {"Characters/Zombies/zombie_0001", "Characters/Zombies/zombie_0002",
                                 "Characters/Zombies/zombie_0003", "Characters/Zombies/zombie_0004"}) {
            engine.templates().Register(path, [](Engine& e) { return BuildZombie(e, false); });
        }
        engine.templates().Register("Prefabs/Items/ItemBullet", [](Engine& e) {
            GameObject& box = e.CreateGameObject("ItemBullet");
            box.SetTag("ItemBullet");
            return &box;
        });
        // Members are initialised before the constructor body runs, so the hub already exists when
        // the profile is loaded.
        GameMaster::LoadUserData();
    }

    // The temporary stream is closed at the end of the statement, so the file is complete before
    // Play reads it. Binary mode keeps the line ends as written on every platform.
    void WriteMission(int id, const std::string& text) {
        std::ofstream(folder.Path() / "Mission" / ("mission_" + std::to_string(id) + ".txt"),
                      std::ios::binary)
            << text;
    }

    // The id is not part of the text, as WriteMission puts it in the file name. The rewards the
    // tests expect are these bonuses times the stars: a first clear with 3 stars pays 200 * 3 =
    // 600 coins and 100 * 3 = 300 exp, while a replay with 2 stars pays 20 * 2 = 40 and 10 * 2 =
    // 20.
    std::string Mission(int id, int zombies, int maxOnMap, const std::string& spawns, int next) {
        (void)id;
        return "MapId=Map_Zombie_01\nZombieNumber=" + std::to_string(zombies) +
               "\nMaxZombieOnMap=" + std::to_string(maxOnMap) +
               "\nZombieHp=100\nZombieDamage=10\nBonusExp=10\nBonusGold=20\nBonusExpUnlock=100\n"
               "BonusGoldUnlock=200\nUnlockNextMission=" +
               std::to_string(next) + "\nPlayerStartPos=1,0,2\nPlayerStartRot=0,90,0\nListSpawPos=" + spawns +
               "\n";
    }

    // The mission id must be set before the controller exists, since the controller takes its
    // mission from there. The single frame lets it start, so the body and, with a usable spawn
    // list, the first zombie are present on return. Alive and KillOne use the pointer stored here
    // and so need Play first.
    GameOfflineController& Play(int missionId) {
        GameMaster::SetCurrMissionid(missionId);
        controller = engine.CreateGameObject("GameOfflineController").AddComponent<GameOfflineController>();
        engine.StepFrame(kFrame);
        return *controller;
    }

    // Entries of the list may outlive their zombie, so only handles that still resolve are
    // counted, not the size of the list.
    int Alive() const {
        int alive = 0;
        for (const auto& enemy : controller->ListEnemies()) alive += enemy.Get() ? 1 : 0;
        return alive;
    }

    // FAIL leaves only this helper, so the calling test runs on after the failure is recorded. The
    // default body hit keeps a kill from counting as a head shot.
    void KillOne(std::int32_t type = OfflineTarget::kBodyHit) {
        if (!KillOneZombie(*controller, type)) FAIL() << "no zombie to kill";
    }

    // Declared before the engine and so destroyed after it, which keeps the resource root in place
    // for as long as the engine lives.
    TemporaryFolder folder{"squadfall-offline"};
    MemoryPreferenceStore store;
    LevelInfoTable levels = LevelInfoTable::Load(DefaultLevelDirectory());
    // Takes the store and the address of the level table, so both must be declared above it and
    // outlive it.
    GameMaster hub{store, GameMasterServices{.deviceId = "device-offline",
                                             .secrets = HubTestSecrets(),
                                             .randomSeed = 5,
                                             .levelTable = &levels}};
    Engine engine;
    InProcessNavigation navigation;
    // Points at the navigation member, so it is declared after it and destroyed before it. The
    // analytics pair below follows the same order.
    ScopedService<Navigation> navigationService{&navigation};
    RecordingAnalytics analytics;
    ScopedService<Analytics> analyticsService{&analytics};
    // Null until Play sets it. The component belongs to the engine, so it is not deleted here.
    GameOfflineController* controller = nullptr;
};

TEST_F(GameOfflineControllerTest, PlacesThePlayerAtTheMissionStartWithFullHp) {
    WriteMission(101, Mission(101, 5, 6, SpawnList(8), 102));
    GameOfflineController& game = Play(101);
    FPSPlayerOfflineController* body = game.PlayerBody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->transform().position(), (Vector3{1, 0, 2}));
    // A yaw of 90 degrees turns the forward axis from +z to +x.
    EXPECT_NEAR(body->transform().forward().x, 1, 1e-4f);
    EXPECT_EQ(body->HpMax(), GameMaster::CurrLevelInfo().HpMax);
    // The controller holds hp as a fraction of the maximum, so 1 means full.
    EXPECT_FLOAT_EQ(game.playerHp, 1);
    EXPECT_EQ(game.totalEnemy, 5);
    EXPECT_EQ(game.maxEnemyNumber, 6);
    // The refill threshold is MaxZombieOnMap - 2, here 6 - 2 = 4.
    EXPECT_EQ(game.minEnemyNumber, 4);
    // The ammunition boxes take their places from the same eight spawn points. Their y is 1
    // although the file gives 0.
    EXPECT_EQ(game.listRestoreBullet.size(), 8u);
    EXPECT_FLOAT_EQ(game.listRestoreBullet[0].y, 1);
}

// One wave is followed from the first zombie to the cap, then through the gap in which kills do
// not yet start a new one.
TEST_F(GameOfflineControllerTest, WavesTopUpFromBelowMaxMinusTwoOneEveryTwoSeconds) {
    WriteMission(101, Mission(101, 30, 6, SpawnList(10), 102));
    GameOfflineController& game = Play(101);
    EXPECT_EQ(game.currEnemyNumber, 1) << "the first zombie comes at once";
    engine.RunFor(1.9f, kFrame);
    EXPECT_EQ(game.currEnemyNumber, 1);
    engine.RunFor(0.2f, kFrame);
    EXPECT_EQ(game.currEnemyNumber, 2);
    // The rest follow at about 4, 6, 8 and 10 seconds. This run ends near 12.1, when one more
    // would have been due if the cap did not hold.
    engine.RunFor(10, kFrame);
    EXPECT_EQ(game.currEnemyNumber, 6) << "stops at MaxZombieOnMap";
    EXPECT_EQ(Alive(), 6);
    KillOne();
    KillOne();
    // Two kills leave 4 alive, which equals the threshold. A wave needs fewer than that, so even
    // 15 seconds bring nobody.
    engine.RunFor(15, kFrame);
    EXPECT_EQ(game.currEnemyNumber, 4) << "no wave while 4 (MaxZombieOnMap - 2) are alive";
    KillOne();
    engine.RunFor(15, kFrame);
    EXPECT_EQ(game.currEnemyNumber, 6);
    // Six from the first wave and three from the second, which began at 3 alive. With 3 dead that
    // leaves 9 - 3 = 6 on the map.
    EXPECT_EQ(game.addEnemyNumber, 9);
    EXPECT_EQ(game.dieEnemyNumber, 3);
}

TEST_F(GameOfflineControllerTest, AWaveUsesEachSpawnPointOnce) {
    WriteMission(101, Mission(101, 30, 6, SpawnList(3), 102));
    GameOfflineController& game = Play(101);
    // The three points are used at about 0, 2 and 4 seconds. The run goes past 6 seconds, when a
    // fourth zombie would come if a point could be used twice.
    engine.RunFor(7.5f, kFrame);
    EXPECT_EQ(game.currEnemyNumber, 3) << "the wave ran out of points";
    // The wave stays open because 3 is still below the cap of 6.
    EXPECT_TRUE(game.isAddingEnemy);
    std::vector<Vector3> points;
    for (const auto& enemy : game.ListEnemies()) points.push_back(enemy.Get()->transform().position());
    for (std::size_t i = 0; i < points.size(); ++i) {
        for (std::size_t j = i + 1; j < points.size(); ++j) EXPECT_NE(points[i], points[j]);
    }
}

TEST_F(GameOfflineControllerTest, ClearPaysTheUnlockRewardOnceAndUnlocksTheNext) {
    WriteMission(110, Mission(110, 2, 4, SpawnList(4), 201));
    // The stored unlock value equals the mission played and its stored stars are 0, so this clear
    // counts as the first one.
    GameMaster::Prefs()->SetInt(kUserUnlockMission.key, 110);
    GameMaster::Prefs()->SetString(kUserListMission.key, "101:2,110:0");
    const std::int32_t coinsBefore = GameMaster::UserCoin();
    const LogCapture capture;
    GameOfflineController& game = Play(110);
    // The second zombie comes after 2 seconds. Both must be on the map before the two kills can
    // finish the mission.
    engine.RunFor(2.5f, kFrame);
    KillOne(OfflineTarget::kSniperHeadHit);
    KillOne(OfflineTarget::kGunHeadHit);
    EXPECT_EQ(game.gameStatus, GameOfflineController::kStatusEnded);
    // The status changes with the last kill, but stars, rewards and stored progress are checked
    // only after this delay.
    engine.RunFor(2.1f, kFrame);
    EXPECT_EQ(game.stars, 3);
    EXPECT_EQ(game.bonusCoin, 600);
    EXPECT_EQ(game.bonusExp, 300);
    EXPECT_EQ(GameMaster::Prefs()->GetInt(kUserUnlockMission.key, 0), 201);
    // Only the entry of the mission played is rewritten. The score of 101 stays as it was.
    EXPECT_EQ(GameMaster::Prefs()->GetString(kUserListMission.key, ""), "101:2,110:3");
    const AudioSource& sounds = *game.gameObject().GetComponents<AudioSource>().front();
    EXPECT_EQ(sounds.PlayCount("Headshot"), 2);
    EXPECT_EQ(sounds.PlayCount("Victory"), 1);
    // The coins reach the profile when the panel is closed, not at the clear. The second close
    // below must leave the balance alone.
    game.OnClickCloseFinishPanel();
    EXPECT_EQ(GameMaster::UserCoin(), coinsBefore + 600);
    game.OnClickCloseFinishPanel();
    EXPECT_EQ(GameMaster::UserCoin(), coinsBefore + 600) << "paid once";
}

TEST_F(GameOfflineControllerTest, TheClearPlaysThePresentationThenFliesThePaidCoins) {
    // A result panel with the widgets the controller drives, as the data's panel holds them.
    engine.templates().Register(GameOfflineController::kResultTemplate, [](Engine& e) {
        GameObject& root = e.CreateGameObject("OfflineResult");
        const auto add = [&](const char* name, bool isActive) -> GameObject& {
            GameObject& child = e.CreateGameObject(name);
            child.transform().SetParent(&root.transform(), false);
            child.SetActive(isActive);
            return child;
        };
        // Starts hidden, so the moment the controller shows it can be detected and used as the
        // zero of the schedule.
        add("PanelGameClear", false);
        for (const char* star : {"imgStar1", "imgStar2", "imgStar3"}) add(star, false);
        for (const char* text : {"txtBonusExp", "txtBonusCoin", "txtHPWin"})
            add(text, true).AddComponent<Label>();
        for (const char* button : {"btnCloseFinishPanel", "btnCloseFinishPanelX2"})
            add(button, false).AddComponent<Button>();
        return &root;
    });
    WriteMission(101, Mission(101, 1, 4, SpawnList(4), 102));
    const std::int32_t coinsBefore = GameMaster::UserCoin();
    GameOfflineController& game = Play(101);
    engine.RunFor(2.5f, kFrame);
    KillOne();
    // The second argument lets the lookup find inactive objects too, which it must, as the panel,
    // the stars and the buttons start hidden.
    const auto active = [&](const char* name) { return engine.Find(name, true)->activeSelf(); };
    const auto text = [&](const char* name) {
        return engine.Find(name, true)->GetComponent<Label>()->text();
    };
    while (!active("PanelGameClear") && engine.time().time < 10) engine.StepFrame(kFrame);
    // Steps of the presentation are timed from here. The loop above gives up at 10 seconds, so a
    // panel that never appears cannot hang the test.
    const double shownAt = engine.time().time;
    // Full hp and no head shot: two stars of the first clear's reward.
    ASSERT_EQ(game.stars, 2);
    ASSERT_EQ(game.bonusCoin, 400);
    ASSERT_EQ(game.bonusExp, 200);
    // The number counts up from 0 and is compared with the full 400 only after the last step.
    EXPECT_EQ(text("txtBonusCoin"), "0");
    const auto runUntil = [&](double seconds) {
        while (engine.time().time < shownAt + seconds) engine.StepFrame(kFrame);
    };
    // The expected times come from the same schedule function, called with the stars, exp and
    // coins asserted above, so a change of timing there needs no edit here.
    for (const ResultStep& step : ResultPresentation::Victory(2, 200, 400, 1)) {
        // The counting steps change a text gradually and have no single moment to test. Their
        // final values are checked after the loop.
        if (step.kind == ResultStep::Kind::ShowExp || step.kind == ResultStep::Kind::ShowCoin) continue;
        // runUntil can overshoot by up to one frame. Aiming 1.5 frames early therefore still stops
        // about half a frame before the step.
        runUntil(step.atSeconds - 1.5 * kFrame);
        if (step.kind == ResultStep::Kind::ShowStar) {
            EXPECT_FALSE(active(("imgStar" + std::to_string(step.value)).c_str())) << "star " << step.value;
        } else {
            EXPECT_FALSE(active("btnCloseFinishPanel"));
            EXPECT_FALSE(game.isCloseOffered);
        }
        runUntil(step.atSeconds + 1.5 * kFrame);
        if (step.kind == ResultStep::Kind::ShowStar) {
            EXPECT_TRUE(active(("imgStar" + std::to_string(step.value)).c_str())) << "star " << step.value;
        }
    }
    EXPECT_FALSE(active("imgStar3"));
    EXPECT_EQ(text("txtBonusExp"), "200");
    EXPECT_EQ(text("txtBonusCoin"), "400");
    EXPECT_TRUE(active("btnCloseFinishPanel"));
    EXPECT_TRUE(active("btnCloseFinishPanelX2")) << "the double reward is offered after every mission";
    EXPECT_TRUE(game.isCloseOffered);

    // Clicks the widget instead of calling the handler, so the link between button and controller
    // is tested as well.
    ASSERT_TRUE(engine.Find("btnCloseFinishPanel", true)->GetComponent<Button>()->Click());
    // The whole amount is credited by the click, before a coin has flown.
    EXPECT_EQ(GameMaster::UserCoin(), coinsBefore + 400);
    engine.RunFor(30 * kFrame, kFrame);
    const std::vector<MoveCoinEff*> coins = engine.FindObjectsOfType<MoveCoinEff>();
    // One coin a frame, none landed yet (each flies at least 1.5 s), crediting nothing.
    EXPECT_GE(coins.size(), 29u);
    EXPECT_LE(coins.size(), 31u);
    for (const MoveCoinEff* coin : coins) {
        EXPECT_GE(coin->timeToMove, 1.5f);
        EXPECT_LE(coin->timeToMove, 4.0f);
        EXPECT_GT(coin->endPos_y, 750.0f) << "above the top edge";
    }
    EXPECT_EQ(GameMaster::UserCoin(), coinsBefore + 400);
}

TEST_F(GameOfflineControllerTest, UnlockingTheLastMissionOfAMapLogsTheMapsClear) {
    WriteMission(109, Mission(109, 1, 4, SpawnList(4), 110));
    GameMaster::Prefs()->SetInt(kUserUnlockMission.key, 109);
    GameOfflineController& game = Play(109);
    KillOne();
    engine.RunFor(2.1f, kFrame);
    EXPECT_EQ(GameMaster::Prefs()->GetInt(kUserUnlockMission.key, 0), 110);
    // The vectors are compared in order, so the map's clear must follow the unlock. It is logged
    // when 110 becomes open, not when 110 itself is beaten.
    const std::vector<std::string> expected = {"mission_play_map_1", "mission_unlock_map_1",
                                               "mission_clear_map_1"};
    EXPECT_EQ(analytics.Events(), expected);
    (void)game;
}

TEST_F(GameOfflineControllerTest, ReplayingAMissionWithStarsPaysTheNormalReward) {
    // The last mission never moves the unlock value; its bonus must not repeat.
    WriteMission(309, Mission(309, 1, 4, SpawnList(4), 309));
    GameMaster::Prefs()->SetInt(kUserUnlockMission.key, 309);
    // The stored star marks the mission as already cleared. The unlock value cannot show this, as
    // mission 309 names itself as the next one.
    GameMaster::Prefs()->SetString(kUserListMission.key, "309:1");
    GameOfflineController& game = Play(309);
    KillOne();
    engine.RunFor(2.1f, kFrame);
    EXPECT_EQ(game.stars, 2);
    EXPECT_EQ(game.bonusCoin, 40);
    EXPECT_EQ(game.bonusExp, 20);
    EXPECT_EQ(GameMaster::Prefs()->GetString(kUserListMission.key, ""), "309:2");
}

TEST_F(GameOfflineControllerTest, AKillAfterThePlayerDiedPaysNothing) {
    WriteMission(101, Mission(101, 1, 4, SpawnList(4), 102));
    GameOfflineController& game = Play(101);
    game.PlayerBody()->GetHit(100000, 1, {0, 0, 0});
    EXPECT_EQ(game.gameStatus, GameOfflineController::kStatusEnded);
    // This is the mission's only zombie, so the kill would clear it if the player were still
    // alive.
    KillOne(OfflineTarget::kGunHeadHit);
    engine.RunFor(5, kFrame);
    EXPECT_EQ(game.headshotCounter, 0);
    EXPECT_EQ(game.bonusCoin, 0);
    // The fallback -1 comes back only when the key is absent, so this tells "not written" apart
    // from any stored mission id. The next check does the same with "unset".
    EXPECT_EQ(GameMaster::Prefs()->GetInt(kUserUnlockMission.key, -1), -1) << "never written";
    EXPECT_EQ(GameMaster::Prefs()->GetString(kUserListMission.key, "unset"), "unset");
}

TEST_F(GameOfflineControllerTest, AHitShowsTheOverlayAndPointsAtTheAttackerForASecond) {
    WriteMission(101, Mission(101, 5, 6, SpawnList(8), 102));
    GameObject& overlay = engine.CreateGameObject("imgBloodSplatter");
    GameObject& marker = engine.CreateGameObject("imgHitDirection");
    overlay.SetActive(false);
    marker.SetActive(false);
    engine.CreateGameObject("sceneCamera");
    GameOfflineController& game = Play(101);
    engine.StepFrame(kFrame);
    FPSPlayerOfflineController* body = game.PlayerBody();
    ASSERT_NE(body, nullptr);
    // Read before the hit, so that the attacker can be placed 5 units from the camera along world
    // +z.
    const Vector3 eye = engine.Find("sceneCamera")->transform().position();
    body->GetHit(body->HpMax() / 4, 1, eye + Vector3{0, 0, 5});
    EXPECT_TRUE(overlay.activeSelf());
    EXPECT_TRUE(marker.activeSelf());
    const float yaw = engine.Find("sceneCamera")->transform().eulerAngles().y;
    // The remainder folds the difference into -180 to 180, so angles a full turn apart count as
    // equal, for example 390 and 30.
    EXPECT_NEAR(std::remainder(marker.transform().localEulerAngles().z - (90 + yaw), 360.0f), 0, 0.05f);
    EXPECT_NEAR(game.playerHp, 0.75f, 0.02f) << "the hp the clear is judged by follows the hit";
    engine.RunFor(1.1f, kFrame);
    EXPECT_FALSE(overlay.activeSelf());
    EXPECT_FALSE(marker.activeSelf());
}

TEST_F(GameOfflineControllerTest, BrokenStartPoseUsesTheMapsPlayerStart) {
    // Number parsers such as strtof accept "nan", so this covers a value that parses but is no
    // position, next to the "x" in the rotation, which does not parse at all.
    WriteMission(101,
                 "MapId=Map_Zombie_01\nZombieNumber=1\nMaxZombieOnMap=3\nPlayerStartPos=nan,0,1\n"
                 "PlayerStartRot=0,x,0\nListSpawPos=5,0,5\n");
    // The scene's own start point must exist before Play, which places the body.
    engine.CreateGameObject("PlayerStartPos").transform().SetPosition({4, 0, -3});
    const LogCapture capture;
    GameOfflineController& game = Play(101);
    ASSERT_NE(game.PlayerBody(), nullptr);
    EXPECT_EQ(game.PlayerBody()->transform().position(), (Vector3{4, 0, -3}));
    EXPECT_TRUE(capture.Contains("no readable PlayerStartPos"));
}

TEST_F(GameOfflineControllerTest, EmptyOrMalformedSpawnListsAndMissingFilesSpawnNothing) {
    // The three entries fail in different ways: too few numbers, no numbers and too many numbers.
    WriteMission(101, Mission(101, 5, 6, "1,2;a,b,c;1,2,3,4", 102));
    GameOfflineController& game = Play(101);
    engine.RunFor(30, kFrame);
    EXPECT_EQ(game.addEnemyNumber, 0);
    // A mission that spawns nobody is not taken for a cleared one. It stays in play until the
    // player leaves.
    EXPECT_EQ(game.gameStatus, GameOfflineController::kStatusPlaying);
    game.OnClickExit();
    EXPECT_EQ(game.gameStatus, GameOfflineController::kStatusEnded);
}

TEST_F(GameOfflineControllerTest, MissingMissionFileIsLoggedAndSpawnsNothing) {
    const LogCapture capture;
    GameOfflineController& game = Play(142);
    engine.RunFor(12, kFrame);
    EXPECT_EQ(game.addEnemyNumber, 0);
    EXPECT_TRUE(capture.Contains("Data/Mission/mission_142"));
}

TEST_F(GameOfflineControllerTest, AmmunitionBoxesOneAtATimeAndNothingWhilePaused) {
    WriteMission(101, Mission(101, 30, 4, SpawnList(4), 102));
    GameOfflineController& game = Play(101);
    // The first zombie has already come during the frame in Play, hence the count of 1 after a
    // minute of pause.
    game.OnClickPause();
    engine.RunFor(60, kFrame);
    EXPECT_EQ(game.addEnemyNumber, 1) << "paused: no wave goes on";
    EXPECT_EQ(game.restoreBulletNumber, 0) << "paused: the pickup timer stands";
    game.OnClickContinue();
    engine.RunFor(45, kFrame);
    EXPECT_EQ(game.restoreBulletNumber, 1);
    // The box takes its point out of the free list, leaving 3 of 4.
    EXPECT_EQ(game.listRestoreBullet.size(), 3u);
    engine.RunFor(60, kFrame);
    EXPECT_EQ(game.restoreBulletNumber, 1) << "at most one lies on the map";
    // Giving the box back draws a new wait, which must lie between 40 and 60 seconds.
    game.DecreaseRestoreBulletNumber();
    EXPECT_GE(game.timeToAddRestoreItem, 40);
    EXPECT_LE(game.timeToAddRestoreItem, 60);
}

// Escape on the desktop (the input's pause command) pauses the mission, and a
// paused body takes no commands; the one ammo counter shows the weapon in hand,
// whichever weapon reported last, and none for a melee weapon.
TEST_F(GameOfflineControllerTest, ThePauseCommandPausesAndTheCounterShowsTheWeaponInHand) {
    WriteMission(101, Mission(101, 5, 4, SpawnList(4), 102));
    Label& counter = *engine.CreateGameObject("txtBulletLeft").AddComponent<Label>("5/20");
    GameOfflineController& game = Play(101);
    FPSPlayerOfflineController* body = game.PlayerBody();
    ASSERT_NE(body, nullptr);
    // The body keeps a plain pointer to this local, so the engine must not be stepped after the
    // test returns.
    ScriptedPlayerInput input;
    body->input = &input;
    GameObject& arms = engine.CreateGameObject("arms");
    WeaponBehaviour* rifle = arms.AddComponent<WeaponBehaviour>(1101, 1);
    WeaponBehaviour* knife = arms.AddComponent<WeaponBehaviour>(3101, 3);

    body->scriptCurrWeapon = rifle;
    // The first argument matches the second constructor argument of the rifle, 1. The later report
    // for 2 must not replace the rifle's numbers.
    game.UpdateBulletLeft(1, 30, 120);
    game.UpdateBulletLeft(2, 5, 20);
    engine.StepFrame(kFrame);
    EXPECT_EQ(counter.text(), "30/120");
    body->scriptCurrWeapon = knife;
    engine.StepFrame(kFrame);
    EXPECT_FALSE(counter.gameObject().activeSelf());
    // No new report is sent, so 30/120 must have been remembered while the knife was in hand.
    body->scriptCurrWeapon = rifle;
    engine.StepFrame(kFrame);
    EXPECT_TRUE(counter.gameObject().activeSelf());
    EXPECT_EQ(counter.text(), "30/120");

    input.PressPause();
    engine.RunFor(0.1f, kFrame);
    ASSERT_TRUE(game.isPaused);
    const Quaternion facing = body->transform().rotation();
    // The look is given during the pause and stays pending. It must turn the body only after
    // OnClickContinue.
    input.Look({90, 0});
    engine.RunFor(0.5f, kFrame);
    EXPECT_EQ(body->transform().rotation(), facing) << "a paused body does not turn";
    game.OnClickContinue();
    engine.RunFor(0.1f, kFrame);
    EXPECT_FALSE(game.isPaused);
    EXPECT_NE(body->transform().rotation(), facing) << "the turn is taken once play goes on";
}

}  // namespace
}  // namespace sf::test
