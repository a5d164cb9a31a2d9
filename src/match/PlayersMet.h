// The players met in a match room, as the result screen lists them: each
// user id with its relation to the local user (2 a friend, 1 a request already
// sent, 0 neither), the record a row shows, and the social calls the list
// makes through PlayersMetSocial, a service whoever holds the cloud's friend
// records registers (the match itself never talks to the cloud).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sf {

// What a row shows of another user; absent fields keep these defaults.
struct PlayerMetRecord {
    std::string name = "Player";
    std::string avatar;       // picture address, empty for none
    std::string profileLink;  // "fb_link"
    std::string pushToken;
    std::int32_t level = 1;
    std::int32_t policerInUse = 3101;
    std::int32_t gangsterInUse = 3201;
};

class PlayersMetSocial {
public:
    virtual ~PlayersMetSocial() = default;
    // user id -> value read as a boolean; an empty map when the read failed.
    virtual void GetListFriend(std::function<void(std::map<std::string, bool>)> onDone) = 0;
    virtual void GetListFriendRequested(std::function<void(std::map<std::string, bool>)> onDone) = 0;
    // The user's record, or nothing when there is no such user or the read failed.
    virtual void FindUser(const std::string& userId, std::function<void(std::optional<PlayerMetRecord>)> onDone) = 0;
    // A friend request to userId and, when pushToken is not empty, the push of
    // type 3 with the current time in whole seconds.
    virtual void SendFriendRequest(const std::string& userId, const std::string& pushToken) = 0;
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

// The outfit icon of a row without an avatar: one of the two outfits with equal
// chance (draw(2) gives 0 or 1), the other when the drawn one is 0 or less, none
// when both are; "Char_Icons/Char_Icon_" and the id in three digits at least.
std::optional<std::string> OutfitIcon(const PlayerMetRecord& record, const std::function<std::size_t(std::size_t)>& draw);

}  // namespace PlayersMet

}  // namespace sf
