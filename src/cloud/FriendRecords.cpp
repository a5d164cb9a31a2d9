/*
 * Keeps friendships and friend requests as pairs of entries, one seen from each user, and looks
 * users up. Operations on the local user's lists first get the id through Me and send nothing
 * without it, while the look-ups of other users do not need it. Most writes go out side by side
 * without waiting; accepting a request is the exception, where a shared counter joins two answers
 * before anything is deleted. Reads go through GetHttpRequest and differ in how they treat an
 * answer that holds no data.
 */
#include "cloud/FriendRecords.h"

#include <memory>
#include <utility>

#include "base/Log.h"

namespace sf {

FriendRecords::FriendRecords(CloudDatabase& database, std::function<std::string()> localUserId)
    : database(database), localUserId(std::move(localUserId)) {}

// Asks for the id afresh on each call, so a change of user is picked up. The log line is written
// here, so callers just test for empty and answer their callback.
std::string FriendRecords::Me(const char* operation) const {
    std::string me = localUserId ? localUserId() : std::string();
    if (me.empty()) LogError(std::string(operation) + ": no user id; nothing sent");
    return me;
}

void FriendRecords::SendFriendRequest(const std::string& friendId, std::function<void(bool)> onDone) {
    const std::string me = Me("SendFriendRequest");
    if (me.empty() || friendId.empty()) {
        if (onDone) onDone(false);
        return;
    }
    // The address takes the receiver first and the sender second. Accepting and rejecting run on
    // the receiver's side and therefore pass the same two ids the other way round.
    database.PutHttpRequest(database.paths().FriendRequest(friendId, me), "true",
                            [onDone = std::move(onDone)](const CloudAnswer& answer) {
                                if (onDone) onDone(answer.has_value());
                            });
    // The sender's own list is written without waiting for the first answer, and its result does
    // not reach onDone.
    database.PutValue(database.paths().UserRequested(me, friendId), "true");
}

void FriendRecords::AcceptFriendRequest(const std::string& friendId, std::function<void(bool)> onDone) {
    const std::string me = Me("AcceptFriendRequest");
    if (me.empty() || friendId.empty()) {
        if (onDone) onDone(false);
        return;
    }
    // The write into the friend's list is allowed only while the request is there, so the
    // request goes only once both halves stand; a refused half takes back the other.
    struct Pending {
        int answers = 0;
        bool isMineWritten = false;
        bool isTheirsWritten = false;
    };
    // Each answer callback holds its own copy of settle, so the count and both results must live
    // in one shared object for the second answer to see the first.
    auto pending = std::make_shared<Pending>();
    auto settle = [this, me, friendId, pending, onDone = std::move(onDone)] {
        // Works for either order of answers: the first one stops here. The count reaches 2 once,
        // so onDone runs once although each copy of settle holds it.
        if (++pending->answers < 2) return;
        const bool isFriend = pending->isMineWritten && pending->isTheirsWritten;
        if (isFriend) {
            // If user 7 accepts user 9, this deletes the request to 7 from 9, and the next line
            // deletes 7 from the list of requests 9 has sent.
            database.DeleteNode(database.paths().FriendRequest(me, friendId));
            database.DeleteNode(database.paths().UserRequested(friendId, me));
        } else if (pending->isMineWritten) {
            database.DeleteNode(database.paths().Friend(me, friendId));
        }
        if (onDone) onDone(isFriend);
    };
    database.PutHttpRequest(database.paths().Friend(me, friendId), "true",
                            [pending, settle](const CloudAnswer& answer) mutable {
                                pending->isMineWritten = answer.has_value();
                                settle();
                            });
    database.PutHttpRequest(database.paths().Friend(friendId, me), "true",
                            [pending, settle](const CloudAnswer& answer) mutable {
                                pending->isTheirsWritten = answer.has_value();
                                settle();
                            });
}

void FriendRecords::RejectFriendRequest(const std::string& friendId) {
    const std::string me = Me("RejectFriendRequest");
    if (me.empty() || friendId.empty()) return;
    // The same two entries go as after an accepted request, but no friendship is written.
    database.DeleteNode(database.paths().FriendRequest(me, friendId));
    database.DeleteNode(database.paths().UserRequested(friendId, me));
}

void FriendRecords::RemoveFriend(const std::string& friendId) {
    const std::string me = Me("RemoveFriend");
    if (me.empty() || friendId.empty()) return;
    // The friendship is stored once in each user's list, so both entries are deleted; neither
    // result is reported.
    database.DeleteNode(database.paths().Friend(me, friendId));
    database.DeleteNode(database.paths().Friend(friendId, me));
}

// For reads where a null answer may count as nothing. Use GetList where the caller has to tell an
// empty list from a failed read.
void FriendRecords::GetObject(std::string url, CloudObjectCallback callback) {
    database.GetHttpRequest(std::move(url), [callback = std::move(callback)](const CloudAnswer& answer) {
        if (callback) callback(answer ? ParseCloudObject(*answer) : std::nullopt);
    });
}

void FriendRecords::GetList(std::string url, CloudObjectCallback callback) {
    database.GetHttpRequest(std::move(url), [callback = std::move(callback)](const CloudAnswer& answer) {
        if (!callback) return;
        // cloudd answers null for a list nobody wrote or whose last entry was deleted.
        if (answer && IsNoData(*answer)) {
            callback(CloudJson::object());
            return;
        }
        // Nothing here means that the read failed or that the answer was neither null nor an
        // object.
        callback(answer ? ParseCloudObject(*answer) : std::nullopt);
    });
}

void FriendRecords::GetListFriend(CloudObjectCallback callback) {
    const std::string me = Me("GetListFriend");
    if (me.empty()) {
        if (callback) callback(std::nullopt);
        return;
    }
    GetList(database.paths().FriendList(me), std::move(callback));
}

void FriendRecords::GetListFriendRequest(CloudObjectCallback callback) {
    const std::string me = Me("GetListFriendRequest");
    if (me.empty()) {
        if (callback) callback(std::nullopt);
        return;
    }
    GetList(database.paths().FriendRequestList(me), std::move(callback));
}

void FriendRecords::GetListFriendRequested(CloudObjectCallback callback) {
    const std::string me = Me("GetListFriendRequested");
    if (me.empty()) {
        if (callback) callback(std::nullopt);
        return;
    }
    GetList(database.paths().UserRequestedList(me), std::move(callback));
}

void FriendRecords::FindUserByIdFromDB(const std::string& userId, CloudObjectCallback callback) {
    if (userId.empty()) {
        if (callback) callback(std::nullopt);
        return;
    }
    database.GetHttpRequest(database.paths().User(userId),
                            [userId, callback = std::move(callback)](const CloudAnswer& answer) {
                                if (!callback) return;
                                // A failed read must stay distinct from an unknown user, which is
                                // answered below with a map.
                                if (!answer) {
                                    callback(std::nullopt);
                                    return;
                                }
                                std::optional<CloudJson> record = ParseCloudObject(*answer);
                                CloudJson found = CloudJson::object();
                                // If id 42 has no record, the callback gets {"42": null};
                                // otherwise the record is moved in under that key.
                                found[userId] = record ? std::move(*record) : CloudJson(nullptr);
                                callback(found);
                            });
}

void FriendRecords::FindUserByNameFromDB(const std::string& userName, CloudObjectCallback callback) {
    // The result comes from GetObject, so a null answer is handed on as nothing, not as an empty
    // map.
    GetObject(database.paths().UsersByName(userName), std::move(callback));
}

void FriendRecords::GetTopUsers(CloudObjectCallback callback) {
    GetObject(database.paths().TopUsers(), std::move(callback));
}

}  // namespace sf
