// One team's column of the friend room's waiting panel: the players who picked
// the team, in the order they were announced, and the five name slots they fill.
// A sixth name is kept in the list but finds no slot. A player who leaves gives up
// its slot and the names after it move up one, so the slots never hold a gap.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sf {

class FriendRoomTeam {
public:
    static constexpr std::size_t kSlots = 5;

    // Appends the player and shows its name in the next free slot, if any.
    void Add(std::int32_t id, const std::string& name);
    // Forgets the player; true when it was in this team.
    bool Remove(std::int32_t id);
    bool Contains(std::int32_t id) const;
    void Clear();

    // (id, name) in slot order.
    const std::vector<std::pair<std::int32_t, std::string>>& listPlayerInfo() const { return players; }
    // The names shown, "" for a free slot.
    const std::array<std::string, kSlots>& listMember() const { return slots; }

private:
    std::vector<std::pair<std::int32_t, std::string>> players;
    std::array<std::string, kSlots> slots;
};

}  // namespace sf
