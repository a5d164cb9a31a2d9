/*
 * Works out a friend room's result, and whether a team has room left, in one pass over the active
 * players, with nothing kept between calls.
 */
#include "match/FriendRoomResult.h"

#include <algorithm>

#include "match/BattleMaps.h"
#include "match/RichText.h"

namespace sf {

FriendRoomResult FriendRoomResult::Compute(const RoomInfo& room, std::int32_t localTeam) {
    FriendRoomResult result;
    for (const RoomPlayer* player : room.ActivePlayers()) {
        const Value team = player->Property(kPlayerPropertyTeam);
        // Tested before the row is made, so a player still without a team, or with a team of 3,
        // adds neither a row nor kills.
        if (!team.IsInt() || (team.AsInt() != 1 && team.AsInt() != 2)) continue;
        const Value kills = player->Property(kPlayerPropertyKills);
        const Value name = player->Property(kPlayerPropertyName);
        // A kill count is never negative; a peer's odd value counts as none.
        const FriendRoomRow row{kills.IsInt() ? std::max(kills.AsInt(), 0) : 0,
                                RichText::Escape(name.IsText() ? name.AsText() : std::string())};
        const bool isLocalTeam = team.AsInt() == localTeam;
        (isLocalTeam ? result.localRows : result.otherRows).push_back(row);
        (isLocalTeam ? result.localSum : result.otherSum) += row.kills;
    }
    // With localTeam 1, kills of 3 and 4 on team 1 against 5 on team 2 give 7 to 5, a Win. Two
    // empty teams give 0 to 0, a Draw.
    result.outcome = result.localSum > result.otherSum   ? FriendRoomOutcome::Win
                     : result.localSum < result.otherSum ? FriendRoomOutcome::Lose
                                                         : FriendRoomOutcome::Draw;
    return result;
}

bool FriendRoomResult::IsTeamFull(const RoomInfo& room, std::int32_t team) {
    const RoomTeam colour = team == 1 ? RoomTeam::Blue : RoomTeam::Red;
    int count = 0;
    for (const RoomPlayer* player : room.ActivePlayers()) {
        // The local player is skipped, so its own earlier pick cannot fill the team against it.
        if (player->actorNumber != room.localActorNumber && player->Team() == colour) ++count;
    }
    return count >= kTeamSize;
}

}  // namespace sf
