// The players-met list's social calls in a running game: the hub's friend
// records on the cloud. Lists arrive as user id -> flag; a failed read hands an
// empty list, a missing or unreadable record nothing.
#pragma once

#include "match/PlayersMet.h"

namespace sf {

class HubPlayersMetSocial final : public PlayersMetSocial {
public:
    void GetListFriend(std::function<void(std::map<std::string, bool>)> onDone) override;
    void GetListFriendRequested(std::function<void(std::map<std::string, bool>)> onDone) override;
    void FindUser(const std::string& userId, std::function<void(std::optional<FriendInfoSimple>)> onDone) override;
    void SendFriendRequest(const std::string& userId) override;
};

}  // namespace sf
