/*
 * Constant tables and literals that tell the board which mission rows each map holds and which
 * title key it uses; nothing is allocated, so the returned spans and views stay valid for the
 * whole run.
 */
#include "offline/MissionBoardRows.h"

#include <array>

namespace sf {
namespace {

// The hundreds digit must match the map, because MissionMapOf derives it by division: 110 / 100
// gives 1.
constexpr std::array<std::int32_t, 10> kMap1 = {101, 102, 103, 104, 105, 106, 107, 108, 109, 110};
constexpr std::array<std::int32_t, 9> kMap2 = {201, 202, 203, 204, 205, 206, 207, 208, 209};
constexpr std::array<std::int32_t, 9> kMap3 = {301, 302, 303, 304, 305, 306, 307, 308, 309};

}  // namespace

std::span<const std::int32_t> MissionRowsOfMap(int map) {
    switch (map) {
        case 1:
            return kMap1;
        case 2:
            return kMap2;
        case 3:
            return kMap3;
        default:
            return {};
    }
}

std::string_view ZombieMapTitle(std::string_view mapId) {
    if (mapId == "Map_Zombie_01") return "MAP_RADIATION_ZONE";
    if (mapId == "Map_Zombie_02") return "MAP_MIDDLE_EAST";
    if (mapId == "Map_Zombie_03") return "MAP_NIGHT_DESERT";
    return {};
}

}  // namespace sf
