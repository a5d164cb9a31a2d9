/*
 * Answers questions about online maps from three constant tables and builds the names and options
 * of match rooms. The lookups by id go through one linear search, while the random draw and the
 * room check each use a list of their own.
 */
#include "match/BattleMaps.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "session/Localize.h"
#include "session/TextCase.h"

namespace sf {
namespace {

// The deathmatch row has no display key, so code reading displayKey must test it for null first.
constexpr std::array<BattleMapInfo, 9> kMaps = {{
    {"Map_08", "MAP_ROME", 1},
    {"Map_04", "MAP_FACTORY", 2},
    {"Map_11", "MAP_DESERT", 3},
    {"Map_21", "MAP_OIL_RIG", 4},
    {"Map_15", "MAP_MIDDLE_EAST", 5},
    {"Map_16", "MAP_WILD_WEST", 6},
    {"Map_20", "MAP_LOST_TEMPLE", 7},
    {"Map_50", nullptr, 0},
    {"Map_06", "MAP_ITALY", 0},
}};

// These are the maps with selection indexes 1 to 7. The accepted list below holds them plus
// "Map_50"; a map added here must be added there too, or rooms on it are refused.
constexpr std::array<const char*, 7> kRandomPool = {"Map_08", "Map_04", "Map_11", "Map_21",
                                                    "Map_15", "Map_16", "Map_20"};

// "Map_06" is known to the match scene but rooms on it are refused.
constexpr std::array<const char*, 8> kAcceptedRoomMaps = {"Map_04", "Map_08", "Map_11", "Map_20",
                                                          "Map_21", "Map_15", "Map_16", "Map_50"};

}  // namespace

std::span<const BattleMapInfo> BattleMaps::All() { return kMaps; }

const BattleMapInfo* BattleMaps::Find(std::string_view mapId) {
    const auto found = std::find_if(kMaps.begin(), kMaps.end(),
                                    [&](const BattleMapInfo& info) { return mapId == info.mapId; });
    // The pointer leads into the constant table, so it stays valid for the whole run and is never
    // freed.
    return found == kMaps.end() ? nullptr : &*found;
}

std::int32_t BattleMaps::SelectionIndexOf(std::string_view mapId) {
    const BattleMapInfo* info = Find(mapId);
    // An unknown map and a known map without a button both give 0; use Find to tell them apart.
    return info ? info->selectionIndex : 0;
}

std::string BattleMaps::DisplayName(std::string_view mapId) {
    const BattleMapInfo* info = Find(mapId);
    if (!info) return {};
    if (!info->displayKey) return "DEATHMATCH";
    return ToUpperText(Localize::translate(info->displayKey));
}

bool BattleMaps::IsAcceptedRoomMap(std::string_view mapId) {
    return std::any_of(kAcceptedRoomMaps.begin(), kAcceptedRoomMaps.end(),
                       [&](const char* accepted) { return mapId == accepted; });
}

std::string BattleMaps::DrawRandomMap(std::mt19937& random) {
    // Both bounds are inclusive, hence size minus one.
    std::uniform_int_distribution<std::size_t> pick(0, kRandomPool.size() - 1);
    return kRandomPool[pick(random)];
}

std::string BattleMaps::MakeRoomName(std::mt19937& random) {
    std::uniform_int_distribution<int> draw(0, 99'999'999);
    char name[16];
    // Drawing 4217 gives "00004217".
    std::snprintf(name, sizeof name, "%08d", draw(random));
    return name;
}

RoomOptions BattleMaps::MatchRoomOptions() {
    RoomOptions options;
    options.isVisible = true;
    options.isOpen = true;
    options.maxPlayers = kMaxPlayersPerRoom;
    options.lobbyPropertyKeys = {kRoomPropertyMap, kRoomPropertyBattleMode};
    return options;
}

}  // namespace sf
