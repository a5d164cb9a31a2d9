// The players met in a match room, as the result screen lists them: each
// user id with its relation to the local user (2 a friend, 1 a request already
// sent, 0 neither), the record a row shows, and the social calls the list
// makes through PlayersMetSocial, a service whoever holds the cloud's friend
// records registers (the match itself never talks to the cloud).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cloud/FriendInfoSimple.h"

namespace sf {

class PlayersMetSocial {
public:
    virtual ~PlayersMetSocial() = default;
    // user id -> value read as a boolean; an empty map when the read failed.
    virtual void GetListFriend(std::function<void(std::map<std::string, bool>)> onDone) = 0;
    virtual void GetListFriendRequested(std::function<void(std::map<std::string, bool>)> onDone) = 0;
    // The user's record, or nothing when there is no such user or the read failed.
    virtual void FindUser(const std::string& userId, std::function<void(std::optional<FriendInfoSimple>)> onDone) = 0;
    // A friend request to userId and, once it is stored, the push of type 3 with the
    // current time in whole seconds.
    virtual void SendFriendRequest(const std::string& userId) = 0;
};

namespace PlayersMet {

constexpr std::int32_t kNeither = 0;
constexpr std::int32_t kRequested = 1;
constexpr std::int32_t kFriend = 2;

struct Entry {
    std::string userId;
    std::int32_t relation = kNeither;
    bool operator==(const Entry&) const = default;
};

// Every id met but the user's own, in order, with its relation.
std::vector<Entry> Relations(const std::vector<std::string>& idsMet, const std::string& ownId,
                             const std::map<std::string, bool>& friends,
                             const std::map<std::string, bool>& requested);

}  // namespace PlayersMet

}  // namespace sf
