/*
 * Keeps the whole list of a team's players beside a short row of names for display, and refills
 * the row from the list when someone leaves.
 */
#include "match/FriendRoomTeam.h"

#include <algorithm>

namespace sf {

void FriendRoomTeam::Add(std::int32_t id, const std::string& name) {
    players.emplace_back(id, name);
    const auto free = std::find(slots.begin(), slots.end(), std::string());
    if (free != slots.end()) *free = name;
}

bool FriendRoomTeam::Remove(std::int32_t id) {
    const auto found =
        std::find_if(players.begin(), players.end(), [id](const auto& entry) { return entry.first == id; });
    if (found == players.end()) return false;
    const std::size_t position = static_cast<std::size_t>(found - players.begin());
    players.erase(found);
    // Slots before the leaver stay as they are. With six players and the second one gone, slots 1
    // to 4 are rewritten and the sixth name appears in the last.
    for (std::size_t slot = position; slot < kSlots; ++slot)
        slots[slot] = slot < players.size() ? players[slot].second : std::string();
    return true;
}

bool FriendRoomTeam::Contains(std::int32_t id) const {
    return std::any_of(players.begin(), players.end(), [id](const auto& entry) { return entry.first == id; });
}

void FriendRoomTeam::Clear() {
    players.clear();
    slots.fill({});
}

}  // namespace sf
