// The friend room's team result and team-pick rule, read from the room alone so
// that every device that sees the same players and properties shows the same
// result: each present player with team property "t" 1 or 2 gives a row (its "k"
// kills and "n" name) to its team, in the room's player order; the team sums
// decide win, lose or draw for the local team.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/room/RoomTypes.h"

namespace sf {

enum class FriendRoomOutcome { Win, Lose, Draw };

struct FriendRoomRow {
    std::int32_t kills = 0;
    std::string name;  // made safe for rich text
};

struct FriendRoomResult {
    static constexpr int kTeamSize = 5;

    std::vector<FriendRoomRow> localRows, otherRows;
    std::int64_t localSum = 0, otherSum = 0;
    FriendRoomOutcome outcome = FriendRoomOutcome::Draw;

    static FriendRoomResult Compute(const RoomInfo& room, std::int32_t localTeam);
    // True when `kTeamSize` or more other present players have the team's room-service
    // colour (blue for 1, red for 2), so the local player may not pick it.
    static bool IsTeamFull(const RoomInfo& room, std::int32_t team);
};

}  // namespace sf
