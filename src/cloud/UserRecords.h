// The life of the local user's record after creation: partial updates, the last
// login stamp, reads of any user's record, the block flag, and deletion of the
// account's cloud data. Writes are fire and forget; reads hand a map or nothing.
// An operation that needs a user id and gets an empty one sends nothing: its
// address would name the parent node ("users.json") instead of a record.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cloud/CloudDatabase.h"
#include "session/TimeValue.h"

namespace sf {

using UserRecordCallback =
    std::function<void(const std::optional<CloudJson>& record, const std::string& userId)>;

class UserRecords {
public:
    // `deviceId` is what the device presents to get its token back (see CheckBlockUser).
    UserRecords(CloudDatabase& database, std::string deviceId, LocalClock localClock);

    // Merges the members of `data` into "users/" + userId.
    void UpdateUserData(const std::string& userId, const CloudJson& data);
    // Writes the local clock's current time to the record's "last_login".
    void UpdateLastLogin(const std::string& userId);
    // Reads a record; nothing for a failed read, no data or anything but an object.
    void GetUserInfoFromDB(const std::string& userId, UserRecordCallback callback);

    // Reads "BlackList/" + UserId into `UserIsBlocked`; nothing without a local user
    // id. Every failure reads as not blocked. This is the first request of a
    // returning player's run, so a device that holds a user id but no token (its
    // token was refused, or it was never issued one) first gets it back by presenting
    // its device id in the user check query.
    void CheckBlockUser();

    // Deletes the record and the user's friend lists and requests one after the
    // other (a failure is logged and the next still runs). A device without a token
    // first gets it back as CheckBlockUser does, or every deletion would be refused.
    // `onDone(isDeleted)` runs at the end: true only when all four deletions
    // succeeded (the token is forgotten then), so the caller never wipes the local
    // profile while the cloud record stays; true at once when there is no local
    // user id, since nothing of it is in the cloud.
    void DeleteAccount(std::function<void(bool isDeleted)> onDone);

private:
    void RecoverAuthToken(const std::string& userId, std::function<void()> then);
    void ReadBlockFlagOf(const std::string& userId);
    void DeleteNext(std::vector<std::string> addresses, std::size_t next, bool isAllDeleted,
                    std::function<void(bool)> onDone);

    CloudDatabase& database;
    const std::string deviceId;
    const LocalClock localClock;
};

// The block flag an answer gives: 0 for nothing, empty, "{}", "null", "false" or
// "error", else the answer's decimal number (0 when it is not one).
std::int32_t ReadBlockFlag(const CloudAnswer& answer);

}  // namespace sf
