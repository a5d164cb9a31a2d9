// One friend row of a room's invite list: the invite entry of the friends UI
// implements it on the row template's root, and the list gives it the friend and
// the joined room (map id, room name, battle mode) it invites to.
#pragma once

#include <cstdint>
#include <string>

namespace sf {

class RoomInviteRow {
public:
    virtual ~RoomInviteRow() = default;
    virtual void FillFriendDataFromDB(const std::string& friendId, const std::string& map, const std::string& room,
                                      std::int32_t mode) = 0;
};

}  // namespace sf
