/*
 * Builds addresses from one stored root: Node joins the encoded segments and adds ".json", and the
 * public methods supply the segments and append a query where they need one. Nothing is sent here.
 * CloudDatabase strips the root, the query and ".json" again to find the node, so this layout also
 * decides which requests wait for each other.
 */
#include "cloud/CloudPaths.h"

#include <utility>

#include "cloud/CloudJson.h"
#include "platform/http/Url.h"

namespace sf {
namespace {

// A text query value: a JSON string, percent-encoded as a whole.
std::string QueryText(std::string_view text) { return PercentEncode(ToJsonString(text)); }

}  // namespace

// Node puts the first segment straight after the root, so a missing slash is added. An empty root
// stays empty, and CloudDatabase then adds no token and orders no requests.
CloudPaths::CloudPaths(std::string databaseURL) : root(std::move(databaseURL)) {
    if (!root.empty() && root.back() != '/') root += '/';
}

// The separators are added outside the encoding, so they remain separators: {"users", "7",
// "level"} gives the root followed by "users/7/level.json".
std::string CloudPaths::Node(std::initializer_list<std::string_view> segments) const {
    std::string address = root;
    bool isFirst = true;
    for (const std::string_view segment : segments) {
        if (!isFirst) address += '/';
        address += PercentEncode(segment);
        isFirst = false;
    }
    return address + ".json";
}

std::string CloudPaths::UserCheck(std::string_view uuid) const {
    return Node({"users"}) + "?orderBy=\"uuid\"&equalTo=" + QueryText(uuid) + "&limitToFirst=1&print=pretty";
}

// The query asks for an exact match, so the name must be passed in the form stored in
// "name_search".
std::string CloudPaths::UsersByName(std::string_view name) const {
    return Node({"users"}) + "?orderBy=\"name_search\"&equalTo=" + QueryText(name) + "&limitToFirst=20";
}

// Sorted by record key and not by a member such as level: these are the users with the last 20
// keys.
std::string CloudPaths::TopUsers() const { return Node({"users"}) + "?orderBy=\"$key\"&limitToLast=20"; }

std::string CloudPaths::LastUserId() const { return Node({"LastUserId"}); }

std::string CloudPaths::User(std::string_view userId) const { return Node({"users", userId}); }

// The override stands in the query, so CloudDatabase still sees the plain user node, and the token
// follows as "&auth=".
std::string CloudPaths::UserUpdate(std::string_view userId) const {
    return User(userId) + "?x-http-method-override=PATCH";
}

std::string CloudPaths::UserMember(std::string_view userId, std::string_view member) const {
    return Node({"users", userId, member});
}

std::string CloudPaths::BlackListEntry(std::string_view userId) const { return Node({"BlackList", userId}); }

std::string CloudPaths::FbRecovery(std::string_view fbId) const { return Node({"fbrecovery", fbId}); }

std::string CloudPaths::FbRecoveryList(std::string_view fbId) const {
    return FbRecovery(fbId) + "?orderBy=\"$key\"&limitToFirst=20";
}

std::string CloudPaths::GcRecovery(std::string_view gameCenterId) const {
    return Node({"gcrecovery", gameCenterId});
}

std::string CloudPaths::GcRecoveryList(std::string_view gameCenterId) const {
    return GcRecovery(gameCenterId) + "?orderBy=\"$key\"&limitToFirst=20";
}

std::string CloudPaths::Friend(std::string_view me, std::string_view userId) const {
    return Node({"friends", me, userId});
}

std::string CloudPaths::Friends(std::string_view me) const { return Node({"friends", me}); }

std::string CloudPaths::FriendList(std::string_view me) const {
    return Friends(me) + "?orderBy=\"$key\"&limitToLast=100";
}

// The receiver comes first, so all requests to one user lie under one node that a single read can
// list. If 7 asks 12, the path is "friend_requests/12/7".
std::string CloudPaths::FriendRequest(std::string_view to, std::string_view from) const {
    return Node({"friend_requests", to, from});
}

std::string CloudPaths::FriendRequests(std::string_view me) const { return Node({"friend_requests", me}); }

std::string CloudPaths::FriendRequestList(std::string_view me) const {
    return FriendRequests(me) + "?orderBy=\"$key\"&limitToLast=30";
}

// The sender comes first here, the reverse of FriendRequest: if 7 asks 12, the path is
// "user_requesteds/7/12".
std::string CloudPaths::UserRequested(std::string_view from, std::string_view to) const {
    return Node({"user_requesteds", from, to});
}

std::string CloudPaths::UserRequesteds(std::string_view me) const { return Node({"user_requesteds", me}); }

std::string CloudPaths::UserRequestedList(std::string_view me) const {
    return UserRequesteds(me) + "?orderBy=\"$key\"&limitToLast=100";
}

std::string CloudPaths::Messages(std::string_view to) const { return Node({"messages", to}); }

// The start is inclusive, so a message stamped exactly `time` is returned too. When more than 20
// match, the earliest are left out. The time is a number and needs no JSON quotes.
std::string CloudPaths::MessagesSince(std::string_view me, std::int64_t time) const {
    return Messages(me) + "?orderBy=\"time\"&startAt=" + std::to_string(time) + "&limitToLast=20";
}

std::string CloudPaths::Message(std::string_view me, std::string_view messageKey) const {
    return Node({"messages", me, messageKey});
}

}  // namespace sf
