// The shipped missions against their maps: every row of the board has a record
// on a known zombie map, with zombies to fight, its start and spawn points on
// the map's baked navigation mesh and reachable from the start, and the unlock
// chain from mission 101 reaches every row, map after map.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "OfflineMap.h"
#include "match/MapScenes.h"
#include "offline/MissionBoardRows.h"
#include "offline/MissionInfo.h"
#include "offline/MissionProgress.h"
#include "base/Log.h"
#include "platform/navigation/Navigation.h"

namespace sf::test {
namespace {

// Checks shipped data rather than logic. BoardRows gives the expected missions in order, and each
// test loads their records from the text resources and compares them with something else: the
// known zombie maps, the neighbouring rows, or the navigation mesh. The first two tests need no
// engine, while the last one loads each map's scene objects to get at its baked mesh. A new
// mission or map has to satisfy all three tests.
constexpr float kNavMeshDistance = 0.5f;

// Maps are numbered from 1 and their rows appended in turn. The order matters, because the chain
// test takes the element after a mission as the one it must unlock.
std::vector<std::int32_t> BoardRows() {
    std::vector<std::int32_t> rows;
    for (int map = 1; map <= kMissionMapCount; ++map) {
        for (const std::int32_t id : MissionRowsOfMap(map)) rows.push_back(id);
    }
    return rows;
}

bool IsZombieMap(const std::string& mapId) {
    const auto ids = ZombieMapIds();
    return std::find(ids.begin(), ids.end(), mapId) != ids.end();
}

TEST(ShippedMissionLint, EveryRowHasAPlayableRecord) {
    const TextResources resources;
    for (const std::int32_t id : BoardRows()) {
        SCOPED_TRACE(MissionResourcePath(id));
        // Created inside the loop so that logged errors are tied to the record being loaded.
        const LogCapture capture;
        const auto mission = LoadMissionInfo(resources, id, true);
        ASSERT_TRUE(mission.has_value());
        EXPECT_TRUE(capture.Errors().empty());
        EXPECT_TRUE(IsZombieMap(mission->MapId)) << mission->MapId;
        // Mission 101 belongs to map 1 and so must name "Map_Zombie_01". The literal 0 yields a
        // two-digit suffix for map numbers up to 9.
        EXPECT_EQ(mission->MapId, std::string("Map_Zombie_0") + std::to_string(MissionMapOf(id)));
        EXPECT_FALSE(ZombieMapTitle(mission->MapId).empty());
        EXPECT_GE(mission->ZombieNumber, 1);
        EXPECT_GE(mission->MaxZombieOnMap, 3);
        EXPECT_GT(mission->ZombieHp, 0);
        EXPECT_GT(mission->ZombieDamage, 0);
        EXPECT_TRUE(ParseMissionVector(mission->PlayerStartPos).has_value());
        EXPECT_TRUE(ParseMissionVector(mission->PlayerStartRot).has_value());
        const auto spawns = ParseSpawnPoints(mission->ListSpawPos);
        EXPECT_GE(spawns.size(), static_cast<std::size_t>(mission->MaxZombieOnMap))
            << "a wave can fill the map from distinct points";
    }
}

TEST(ShippedMissionLint, UnlockChainReachesEveryRowInOrder) {
    const TextResources resources;
    const std::vector<std::int32_t> rows = BoardRows();
    std::set<std::int32_t> reached;
    std::int32_t id = kFirstMissionId;
    int previousZombies = 0;
    // insert reports false for an id that was already visited, which ends the walk instead of
    // looping forever. It also runs before the exit for the last mission, so that mission is
    // counted as reached.
    while (reached.insert(id).second) {
        const auto mission = LoadMissionInfo(resources, id, false);
        ASSERT_TRUE(mission.has_value()) << id;
        EXPECT_GE(mission->ZombieNumber, previousZombies) << "difficulty rises along the chain at " << id;
        previousZombies = mission->ZombieNumber;
        // A mission that unlocks nothing higher than itself marks the end of the chain. If that
        // happened too early, the set comparison after the loop would fail.
        if (mission->UnlockNextMission <= id) break;  // the last mission
        const auto at = std::find(rows.begin(), rows.end(), id);
        // Checked before the next line reads that element, since a mission in the last row has no
        // successor.
        ASSERT_NE(at + 1, rows.end()) << id << " unlocks past the last row";
        EXPECT_EQ(mission->UnlockNextMission, *(at + 1)) << "the next row, or the first of the next map";
        id = mission->UnlockNextMission;
    }
    // Sets drop the order, which was already checked link by link. This comparison finds rows the
    // chain never visited.
    EXPECT_EQ(reached, std::set<std::int32_t>(rows.begin(), rows.end()));
}

// Missions are grouped by map so that each mesh is loaded once for all its missions. A record that
// can't be loaded is passed over here, because the test of the records already fails for it.
TEST(ShippedMissionLint, StartAndSpawnPointsLieOnTheNavMeshAndConnect) {
    const TextResources resources;
    std::map<std::string, std::vector<MissionInfo>> byMap;
    for (const std::int32_t id : BoardRows()) {
        if (const auto mission = LoadMissionInfo(resources, id, true))
            byMap[mission->MapId].push_back(*mission);
    }
    for (const auto& [mapId, missions] : byMap) {
        Engine engine;
        OfflineMap map(engine, mapId);
        Navigation* navigation = map.navigation();
        ASSERT_NE(navigation, nullptr) << mapId;
        for (const MissionInfo& mission : missions) {
            SCOPED_TRACE(MissionResourcePath(mission.MissionId));
            const auto start = ParseMissionVector(mission.PlayerStartPos);
            ASSERT_TRUE(start.has_value());
            // Sampling finds the nearest mesh point within 0.5, so a point may sit slightly above
            // or beside the surface and still count.
            EXPECT_TRUE(navigation->SamplePosition(*start, kNavMeshDistance).has_value())
                << "start off the mesh";
            for (const Vector3 spawn : ParseSpawnPoints(mission.ListSpawPos)) {
                // An assertion rather than an expectation, so no path is requested from a spawn
                // that has no place on the mesh.
                ASSERT_TRUE(navigation->SamplePosition(spawn, kNavMeshDistance).has_value())
                    << "spawn " << spawn.x << "," << spawn.y << "," << spawn.z << " off the mesh";
                NavMeshPath path;
                // A successful query is not enough. The status must be complete, so a path that
                // stops short of the start is refused as well.
                EXPECT_TRUE(navigation->CalculatePath(spawn, *start, path) &&
                            path.status == NavMeshPathStatus::PathComplete)
                    << "no way from spawn " << spawn.x << "," << spawn.z << " to the start";
            }
        }
    }
}

}  // namespace
}  // namespace sf::test
