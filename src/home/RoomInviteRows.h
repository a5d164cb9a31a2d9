// The home's half of a joined room's invite list: the friend ids come from the
// hub's friend list (nothing on a failed read, none for an empty one) and each row
// is the friends UI's invite entry, which sends the invitation message and push.
#pragma once

#include <cstdint>

namespace sf {

class Engine;
class ListFriendToInvite;

void ConnectRoomInviteRows(Engine& engine, ListFriendToInvite& list, std::uint32_t randomSeed);

}  // namespace sf
