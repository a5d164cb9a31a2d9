// The address of every cloud database node the game touches: the database root,
// the node's path, ".json" and the query. Path segments that come from data (user
// ids, social-login ids, message keys) are percent-encoded; query texts are written
// as JSON strings and then percent-encoded; the fixed parts of each query are
// written as they stand, double quotes included ("orderBy=\"$key\"").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sf {

class CloudPaths {
public:
    // `databaseURL`: an absolute http(s) address ending in "/".
    explicit CloudPaths(std::string databaseURL);

    const std::string& databaseURL() const { return root; }

    // users.json queries.
    std::string UserCheck(std::string_view uuid) const;
    std::string UsersByName(std::string_view name) const;
    std::string TopUsers() const;

    std::string LastUserId() const;

    std::string User(std::string_view userId) const;
    // The partial-update form: a POST to this address merges the given children.
    std::string UserUpdate(std::string_view userId) const;
    // users/{id}/{member}.json: "fb_id", "gc_id", "push_token", "last_login", "msg_num".
    std::string UserMember(std::string_view userId, std::string_view member) const;

    std::string BlackListEntry(std::string_view userId) const;

    std::string FbRecovery(std::string_view fbId) const;
    std::string FbRecoveryList(std::string_view fbId) const;
    std::string GcRecovery(std::string_view gameCenterId) const;
    std::string GcRecoveryList(std::string_view gameCenterId) const;

    // friends/{me}/{id}.json, and friends/{me}.json whole (deletion) or as the list query.
    std::string Friend(std::string_view me, std::string_view userId) const;
    std::string Friends(std::string_view me) const;
    std::string FriendList(std::string_view me) const;
    std::string FriendRequest(std::string_view to, std::string_view from) const;
    std::string FriendRequests(std::string_view me) const;
    std::string FriendRequestList(std::string_view me) const;
    std::string UserRequested(std::string_view from, std::string_view to) const;
    std::string UserRequesteds(std::string_view me) const;
    std::string UserRequestedList(std::string_view me) const;
    std::string Messages(std::string_view to) const;
    std::string MessagesSince(std::string_view me, std::int64_t time) const;
    std::string Message(std::string_view me, std::string_view messageKey) const;

private:
    // root + segments joined by "/" (each percent-encoded) + ".json"
    std::string Node(std::initializer_list<std::string_view> segments) const;

    std::string root;
};

}  // namespace sf
