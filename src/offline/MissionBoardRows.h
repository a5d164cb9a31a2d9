// The missions the board lists, map by map (1xx on "Map_Zombie_01", 2xx on
// "Map_Zombie_02", 3xx on "Map_Zombie_03"), and each map's loading title. Each
// mission's record unlocks the next row; the last row of a map unlocks the
// first row of the next map.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace sf {

inline constexpr int kMissionMapCount = 3;

// The rows of map 1, 2 or 3 in board order; empty for any other map.
std::span<const std::int32_t> MissionRowsOfMap(int map);
// The map number of a mission id (its hundreds digit).
constexpr int MissionMapOf(std::int32_t missionId) { return missionId / 100; }
// The language key of a zombie map's title (such as "MAP_RADIATION_ZONE"); empty for other map ids.
std::string_view ZombieMapTitle(std::string_view mapId);

}  // namespace sf
