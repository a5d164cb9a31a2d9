// The friend lists, friend requests and user look-ups of the local user in the cloud
// database: "friends/a/b" (b is a friend of a, written both ways),
// "friend_requests/to/from" and "user_requesteds/from/to" (one pending request seen
// from each side). The database lets a user write a friendship into another user's
// list only while that user's request is pending, so accepting sends its two DELETEs
// only after both PUTs are answered. The three id lists hand a map (empty when the
// list holds no entry) or nothing when the read failed. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "cloud/CloudDatabase.h"
#include "cloud/UserRecords.h"

namespace sf {

// A JSON object answer, or nothing for a failure or anything but an object.
using CloudObjectCallback = std::function<void(const std::optional<CloudJson>&)>;

class FriendRecords {
public:
    // `localUserId` gives {me}; an operation sends nothing while it is empty.
    FriendRecords(CloudDatabase& database, std::function<std::string()> localUserId);

    // `onDone(isStored)`, if given, once the receiver's half of the request is answered
    // (a push about the request may follow only then).
    void SendFriendRequest(const std::string& friendId, std::function<void(bool)> onDone = {});
    // `onDone(isFriend)`, if given, once the friendship is written both ways (true) or
    // a write failed (false; the half that was written is taken back and the request is
    // left pending, so it can be accepted again).
    void AcceptFriendRequest(const std::string& friendId, std::function<void(bool)> onDone = {});
    void RejectFriendRequest(const std::string& friendId);
    void RemoveFriend(const std::string& friendId);

    // friend id -> true, the last 100 by key.
    void GetListFriend(CloudObjectCallback callback);
    // sender id -> true, the requests received, the last 30 by key.
    void GetListFriendRequest(CloudObjectCallback callback);
    // receiver id -> true, the requests sent, the last 100 by key.
    void GetListFriendRequested(CloudObjectCallback callback);

    // A map with the single key userId whose value is the record, or null when there is
    // no such user; nothing when the read failed.
    void FindUserByIdFromDB(const std::string& userId, CloudObjectCallback callback);
    // user id -> record for the users whose "name_search" is exactly userName (first 20).
    void FindUserByNameFromDB(const std::string& userName, CloudObjectCallback callback);
    // user id -> record of the 20 greatest ids.
    void GetTopUsers(CloudObjectCallback callback);

private:
    void GetObject(std::string url, CloudObjectCallback callback);
    // As GetObject, but an answer with no entries is an empty map, not nothing.
    void GetList(std::string url, CloudObjectCallback callback);
    std::string Me(const char* operation) const;

    CloudDatabase& database;
    const std::function<std::string()> localUserId;
};

}  // namespace sf
