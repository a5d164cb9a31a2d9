/*
 * Looks up room and player properties and picks out the players who are present; a missing key
 * gives a default Value, not an error.
 */
#include "platform/room/RoomTypes.h"

namespace sf {

RoomTeam RoomPlayer::Team() const {
    const int team = Property(kTeamPropertyKey).AsInt();
    return team == 1 ? RoomTeam::Blue : team == 2 ? RoomTeam::Red : RoomTeam::None;
}

Value RoomPlayer::Property(const std::string& key) const {
    const auto found = properties.find(key);
    return found == properties.end() ? Value{} : found->second;
}

Value RoomInfo::Property(const std::string& key) const {
    const auto found = properties.find(key);
    return found == properties.end() ? Value{} : found->second;
}

// The pointers lead into this object's map, so they must not outlive it or the erasing of their
// entry.
std::vector<const RoomPlayer*> RoomInfo::ActivePlayers() const {
    std::vector<const RoomPlayer*> active;
    for (const auto& [actor, player] : players) {
        if (!player.isInactive) active.push_back(&player);
    }
    return active;
}

int RoomInfo::ActivePlayerCount() const { return static_cast<int>(ActivePlayers().size()); }

}  // namespace sf
