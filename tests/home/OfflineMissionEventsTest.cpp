// An offline mission that ends, cleared or lost, raises the day's missions 10 (by
// the zombies killed) and 25 (by one) when its result shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../offline/OfflineFixture.h"
#include "HubTestSecrets.h"
#include "TemporaryFolder.h"
#include "offline/GameOfflineController.h"
#include "offline/OfflineRandom.h"
#include "platform/analytics/RecordingAnalytics.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "session/DailyMissionSet.h"
#include "session/GameMaster.h"
#include "session/LevelInfoReader.h"
#include "session/LevelInfoTable.h"

namespace sf::test {
namespace {

// Runs a small offline mission inside a private engine and reads the day's mission counters before
// and after the result shows. The constructor writes the mission file, registers the player and
// zombie templates and puts missions 10 and 25 in progress at zero. Play then starts the mission,
// KillOne takes zombies off it, and Value reads the counters back through GameMaster's static
// calls. Members are built before the constructor body, so the hub already exists when those
// static calls run. Nothing moves on its own: time passes when a test steps the engine.
class OfflineMissionEventsTest : public ::testing::Test {
protected:
    OfflineMissionEventsTest() {
        // A fixed seed makes the offline random draws the same on each run.
        OfflineRandom::Shared().Seed(11);
        AddFloor(navigation);
        engine.resources().SetRoot(folder.Path());
        std::filesystem::create_directories(folder.Path() / "Mission");
        // The unnamed stream closes at the end of this statement, so the text is on disk before a
        // controller can read it. ZombieNumber=2 is what lets two kills clear the mission.
        std::ofstream(folder.Path() / "Mission" / "mission_101.txt", std::ios::binary)
            << "MapId=Map_Zombie_01\nZombieNumber=2\nMaxZombieOnMap=4\nZombieHp=100\nZombieDamage=10\n"
               "BonusExp=10\nBonusGold=20\nBonusExpUnlock=100\nBonusGoldUnlock=200\nUnlockNextMission=102\n"
               "PlayerStartPos=1,0,2\nPlayerStartRot=0,90,0\nListSpawPos=10,0,20;13,0,20;16,0,20;19,0,20\n";
        engine.templates().Register("Prefabs/Player/FPSPlayerOffline", [](Engine& e) {
            GameObject& body = e.CreateGameObject("FPSPlayerOffline");
            body.SetTag("Player");
            return &body;
        });
        for (const char* path : {"Characters/Zombies/zombie_0001", "Characters/Zombies/zombie_0002",
                                 "Characters/Zombies/zombie_0003", "Characters/Zombies/zombie_0004"}) {
            engine.templates().Register(path, [](Engine& e) { return BuildZombie(e, false); });
        }
        GameMaster::LoadUserData();
        IdMap states, values, targets;
        // A target of 50 is far above the two kills and one mission a test can add, so neither
        // mission gets near completion.
        for (const std::int32_t id : {10, 25}) {
            states.Set(id, kMissionInProgress);
            values.Set(id, 0);
            targets.Set(id, 50);
        }
        GameMaster::SetListDailyMissionState(states);
        GameMaster::SetListDailyMissionValue(values);
        GameMaster::SetListDailyMissionTarget(targets);
    }
    // The mission id is set before the controller exists and takes its first frame. The further
    // 2.5 s let the mission get going, so that there are zombies to kill on return.
    GameOfflineController& Play() {
        GameMaster::SetCurrMissionid(101);
        auto* game = engine.CreateGameObject("GameOfflineController").AddComponent<GameOfflineController>();
        engine.StepFrame(kFrame);
        engine.RunFor(2.5f, kFrame);
        return *game;
    }
    // FAIL returns from this helper alone; the calling test carries on with the failure recorded.
    void KillOne(GameOfflineController& game) {
        if (!KillOneZombie(game)) FAIL() << "no zombie to kill";
    }
    // A missing id reads as -1, so it can't pass for a counter still at 0.
    static std::int64_t Value(std::int32_t id) { return GameMaster::ListDailyMissionValue().Find(id).value_or(-1); }

    TemporaryFolder folder{"squadfall-offline-daily"};
    MemoryPreferenceStore store;
    LevelInfoTable levels = LevelInfoTable::Load(DefaultLevelDirectory());
    // The hub is handed the store and the address of the table, so both are declared above it and
    // are destroyed after it.
    GameMaster hub{store, GameMasterServices{.deviceId = "device-offline-daily",
                                             .secrets = HubTestSecrets(),
                                             .randomSeed = 5,
                                             .levelTable = &levels}};
    Engine engine;
    InProcessNavigation navigation;
    // Declared after the object it points to, so the registration ends before that object is
    // destroyed.
    ScopedService<Navigation> navigationService{&navigation};
    RecordingAnalytics analytics;
    ScopedService<Analytics> analyticsService{&analytics};
};

TEST_F(OfflineMissionEventsTest, AClearRaisesTheKillsAndTheMissionPlayed) {
    GameOfflineController& game = Play();
    KillOne(game);
    KillOne(game);
    ASSERT_EQ(game.gameStatus, GameOfflineController::kStatusEnded);
    EXPECT_EQ(Value(10), 0) << "raised when the result shows, not at the last kill";
    // The result shows after a delay that 2.1 s outlasts, which is why the same counter read 0
    // just above and reads 2 here.
    engine.RunFor(2.1f, kFrame);
    EXPECT_EQ(Value(10), 2);
    EXPECT_EQ(Value(25), 1);
    engine.RunFor(3.0f, kFrame);
    EXPECT_EQ(Value(25), 1) << "raised once per mission";
}

TEST_F(OfflineMissionEventsTest, ALossRaisesTheKillsSoFarAndTheMissionPlayed) {
    GameOfflineController& game = Play();
    KillOne(game);
    // The player dies with one of the two zombies left, so mission 10 gets 1 and not the mission's
    // full number.
    game.ShowPlayerDie(0, {1, 0, 2}, {0, 0, 1});
    engine.RunFor(2.1f, kFrame);
    EXPECT_EQ(Value(10), 1);
    EXPECT_EQ(Value(25), 1);
}

}  // namespace
}  // namespace sf::test
