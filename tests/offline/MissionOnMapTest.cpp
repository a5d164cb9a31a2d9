// Mission 101 as shipped, played on the baked mesh of "Map_Zombie_01" with a hub:
// the zombies come in waves and walk to the player, and killing every one of
// them with head shots clears it with three stars and unlocks mission 102.
#include <gtest/gtest.h>

#include "HubTestSecrets.h"
#include "OfflineFixture.h"
#include "OfflineMap.h"
#include "offline/GameOfflineController.h"
#include "offline/MissionInfo.h"
#include "offline/OfflineRandom.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "session/GameMaster.h"
#include "session/LevelInfoReader.h"
#include "session/LevelInfoTable.h"
#include "session/ProfileKeys.h"

namespace sf::test {
namespace {

// Plays one mission from its first wave to the stored result. The random source, hub and user data
// are set up first, then the map is loaded and the zombie and player templates are registered
// under their resource paths, all before the controller is created. The mission record is read
// separately and supplies the expected counts and rewards. Play has two phases: thirty simulated
// seconds without a shot, in which the wave has to approach, then lethal head shots until the
// status changes.
TEST(MissionOnMapTest, Mission101ClearsWithThreeStarsAndUnlocks102) {
    OfflineRandom::Shared().Seed(9);
    MemoryPreferenceStore store;
    const LevelInfoTable levels = LevelInfoTable::Load(DefaultLevelDirectory());
    GameMaster hub{
        store,
        GameMasterServices{
            .deviceId = "device-map", .secrets = HubTestSecrets(), .randomSeed = 1, .levelTable = &levels}};
    GameMaster::LoadUserData();
    Engine engine;
    OfflineMap map(engine, "Map_Zombie_01");
    for (const char* path : {"Characters/Zombies/zombie_0001", "Characters/Zombies/zombie_0002",
                             "Characters/Zombies/zombie_0003", "Characters/Zombies/zombie_0004"}) {
        engine.templates().Register(path, [](Engine& e) { return BuildZombie(e); });
    }
    engine.templates().Register("Prefabs/Player/FPSPlayerOffline", [](Engine& e) {
        GameObject& body = e.CreateGameObject("FPSPlayerOffline");
        body.SetTag("Player");
        return &body;
    });
    const auto mission = LoadMissionInfo(engine.resources(), 101, true);
    ASSERT_TRUE(mission.has_value());
    const Vector3 start = *ParseMissionVector(mission->PlayerStartPos);
    // Each point adds its distance divided by the number of points, so the sum is the mean
    // distance at spawn, the baseline for the approach check below.
    float spawnDistance = 0;
    const auto spawns = ParseSpawnPoints(mission->ListSpawPos);
    for (const Vector3 spawn : spawns)
        spawnDistance += Distance(spawn, start) / static_cast<float>(spawns.size());

    GameMaster::SetCurrMissionid(101);
    auto* game = engine.CreateGameObject("GameOfflineController").AddComponent<GameOfflineController>();
    engine.RunFor(30, kFrame);
    // Nothing has been killed yet, so the map must hold its full quota. The loop below divides by
    // this count and uses each enemy's transform without a null check.
    ASSERT_EQ(game->currEnemyNumber, mission->MaxZombieOnMap);
    float meanDistance = 0;
    for (const auto& enemy : game->ListEnemies())
        meanDistance +=
            Distance(enemy.Get()->transform().position(), start) / static_cast<float>(game->currEnemyNumber);
    EXPECT_LT(meanDistance, spawnDistance - 5) << "the zombies close in on the player";

    // Each pass hits whatever is alive, then runs one second so that further zombies can appear.
    // The limit of 600 passes ends the test after ten simulated minutes if the mission never
    // finishes.
    for (int second = 0; second < 600 && game->gameStatus == GameOfflineController::kStatusPlaying;
         ++second) {
        for (const auto& enemy : game->ListEnemies()) {
            if (GameObject* zombie = enemy.Get())
                zombie->GetComponent<ZombieController>()->GetHit(100000, OfflineTarget::kGunHeadHit);
        }
        engine.RunFor(1, kFrame);
    }
    ASSERT_EQ(game->gameStatus, GameOfflineController::kStatusEnded);
    engine.RunFor(2.5f, kFrame);
    EXPECT_EQ(game->dieEnemyNumber, mission->ZombieNumber);
    EXPECT_EQ(game->headshotCounter, mission->ZombieNumber);
    EXPECT_EQ(game->stars, 3);
    // A first clear pays the unlock bonus once per star, hence the factor 3.
    EXPECT_EQ(game->bonusCoin, mission->BonusGoldUnlock * 3);
    EXPECT_EQ(GameMaster::Prefs()->GetInt(kUserUnlockMission.key, 0), 102);
    EXPECT_EQ(GameMaster::Prefs()->GetString(kUserListMission.key, ""), "101:3");
}

}  // namespace
}  // namespace sf::test
