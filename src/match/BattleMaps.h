// The battle modes, the online map ids with their table, the room and player custom
// properties of an online match, the options of every room the game creates, the
// random map pool and the list of maps a joined room may be on.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>

#include "platform/room/RoomTypes.h"

namespace sf {

enum BattleModeId : std::int32_t {
    kBattleModeTeam = 1,
    kBattleModeDeathmatch = 2,
    kBattleModeFriendRoom = 3
};

struct BattleMapInfo {
    const char* mapId;
    const char* displayKey;       // localisation key; null for the deathmatch map
    std::int32_t selectionIndex;  // 0: not on the battle selection buttons
};

// Room custom properties.
inline constexpr const char* kRoomPropertyMap = "M";
inline constexpr const char* kRoomPropertyBattleMode = "B";
inline constexpr const char* kRoomPropertyTimeLeft = "T";
// Player custom properties (each player writes its own).
inline constexpr const char* kPlayerPropertyUserId = "i";
inline constexpr const char* kPlayerPropertyName = "n";
inline constexpr const char* kPlayerPropertyKills = "k";
inline constexpr const char* kPlayerPropertyDeaths = "d";
inline constexpr const char* kPlayerPropertyUuid = "u";
inline constexpr const char* kPlayerPropertyTeam = "t";

inline constexpr std::int32_t kMaxPlayersPerRoom = 10;
inline constexpr const char* kDeathmatchMapId = "Map_50";
inline constexpr const char* kRoomGameVersion = "1.0";

class BattleMaps {
public:
    // Every online map the match scene knows ("Map_06" included).
    static std::span<const BattleMapInfo> All();
    static const BattleMapInfo* Find(std::string_view mapId);
    // The map's selection index, 0 for a map without one.
    static std::int32_t SelectionIndexOf(std::string_view mapId);
    // The localised name in upper case, "DEATHMATCH" for "Map_50", empty for a map outside the table.
    static std::string DisplayName(std::string_view mapId);
    // Whether a joined room on this map may be played.
    static bool IsAcceptedRoomMap(std::string_view mapId);
    // One of the seven maps of the random pool, drawn uniformly.
    static std::string DrawRandomMap(std::mt19937& random);
    // A team-battle or deathmatch room name: eight digits, leading zeros kept.
    static std::string MakeRoomName(std::mt19937& random);
    // Visible, at most 10 players, "M" and "B" listed in the lobby, the default lobby.
    static RoomOptions MatchRoomOptions();
    static std::string LoadingPicture(std::string_view mapId) {
        return "MapLoading/Load_" + std::string(mapId);
    }
    static std::string MinimapPicture(std::string_view mapId) {
        return "MiniMaps/Mini_" + std::string(mapId);
    }
};

}  // namespace sf
