// What the room matchmaking hands a joined room to: the invite list of the home
// scene (friends with invitation buttons and the play button). The list component on
// the `ListFriendInviteUI` object implements it.
#pragma once

#include <cstdint>
#include <string>

namespace sf {

class RoomInviteList {
public:
    virtual ~RoomInviteList() = default;
    virtual void SetParams(const std::string& map, const std::string& room, std::int32_t mode) = 0;
};

}  // namespace sf
