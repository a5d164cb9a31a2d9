/*
 * Sends the user's record operations through CloudDatabase and turns the answers into callbacks or
 * GameMaster state. CheckBlockUser and DeleteAccount need a token, so without one they go through
 * RecoverAuthToken first and continue in its callback. Deletion then runs as a chain, each answer
 * starting the next request. Those callbacks capture this, so the object must still exist when
 * their answers arrive.
 */
#include "cloud/UserRecords.h"

#include <limits>
#include <utility>
#include <vector>

#include "base/Log.h"
#include "session/GameMaster.h"
#include "session/ProfileKeys.h"

namespace sf {

UserRecords::UserRecords(CloudDatabase& database, std::string deviceId, LocalClock localClock)
    : database(database),
      deviceId(std::move(deviceId)),
      localClock(localClock ? std::move(localClock) : LocalClock(CurrentLocalTimeValue)) {}

void UserRecords::UpdateUserData(const std::string& userId, const CloudJson& data) {
    if (userId.empty()) {
        LogError("UpdateUserData: no user id; nothing sent");
        return;
    }
    database.UpdateNode(database.paths().UserUpdate(userId), data);
}

void UserRecords::UpdateLastLogin(const std::string& userId) {
    if (userId.empty()) {
        LogError("UpdateLastLogin: no user id; nothing sent");
        return;
    }
    // The address names the single member, so the PUT replaces the stamp and not the whole record.
    database.PutValue(database.paths().UserMember(userId, "last_login"), std::to_string(localClock()));
}

void UserRecords::GetUserInfoFromDB(const std::string& userId, UserRecordCallback callback) {
    if (userId.empty()) {
        LogError("GetUserInfoFromDB: no user id; nothing sent");
        // Here the callback runs before the method returns, unlike a caller waiting for a cloud
        // answer might expect.
        if (callback) callback(std::nullopt, userId);
        return;
    }
    database.GetHttpRequest(database.paths().User(userId),
                            [userId, callback = std::move(callback)](const CloudAnswer& answer) {
                                if (!callback) return;
                                callback(answer ? ParseCloudObject(*answer) : std::nullopt, userId);
                            });
}

std::int32_t ReadBlockFlag(const CloudAnswer& answer) {
    if (!answer) return 0;
    const std::string& text = *answer;
    if (IsNoData(text) || text == "false" || text == "error") return 0;
    const std::optional<std::int64_t> flag = ParseDecimalInteger(text);
    // The range is checked before the cast: 2147483648 parses as 64 bits but does not fit, so it
    // reads as 0 instead of turning into another number.
    if (!flag || *flag < std::numeric_limits<std::int32_t>::min() ||
        *flag > std::numeric_limits<std::int32_t>::max()) {
        Log("CheckBlockUser: the block flag is not a number; read as 0");
        return 0;
    }
    return static_cast<std::int32_t>(*flag);
}

void UserRecords::CheckBlockUser() {
    const std::string userId = GameMaster::UserId();
    if (userId.empty()) return;
    // Without a device id there is nothing to present for recovery, so the flag is read even with
    // no token.
    if (database.HasAuthToken() || deviceId.empty()) {
        ReadBlockFlagOf(userId);
        return;
    }
    RecoverAuthToken(userId, [this, userId] { ReadBlockFlagOf(userId); });
}

void UserRecords::ReadBlockFlagOf(const std::string& userId) {
    database.GetHttpRequest(database.paths().BlackListEntry(userId), [](const CloudAnswer& answer) {
        GameMaster::SetUserIsBlocked(ReadBlockFlag(answer));
    });
}

// Runs `then` whatever the answer was, so a failed recovery does not stop the caller; its requests
// simply go out without a recovered token.
void UserRecords::RecoverAuthToken(const std::string& userId, std::function<void()> then) {
    database.Send({HttpMethod::Get, database.paths().UserCheck(deviceId), {}, {}, {}},
                  [this, userId, then = std::move(then)](const HttpResponse& response) {
                      const std::optional<CloudJson> users =
                          response.IsSuccess() ? ParseCloudObject(response.body) : std::nullopt;
                      // Only the token of this device's own record is taken.
                      if (users && users->begin().key() == userId) database.ReceiveAuthToken(response);
                      then();
                  });
}

void UserRecords::DeleteAccount(std::function<void(bool isDeleted)> onDone) {
    const std::string userId = GameMaster::UserId();
    const CheckedPrefs* prefs = GameMaster::Prefs();
    // The id is read for the log line alone; missing prefs give an empty text and do not stop the
    // deletion.
    const std::string gcId = prefs != nullptr ? prefs->GetString(kGcUserId.key, kGcUserId.defaultValue) : "";
    Log("DeleteAccount userId = " + userId + " fb id = " + GameMaster::FbId() + " gcId = " + gcId);
    if (userId.empty()) {
        if (onDone) onDone(true);
        return;
    }
    const CloudPaths& paths = database.paths();
    // All addresses are built now from one user id, so a later change of the local id cannot
    // redirect the rest of the chain.
    std::vector<std::string> addresses = {paths.User(userId), paths.FriendRequests(userId),
                                          paths.UserRequesteds(userId), paths.Friends(userId)};
    if (database.HasAuthToken() || deviceId.empty()) {
        DeleteNext(std::move(addresses), 0, true, std::move(onDone));
        return;
    }
    // The lambda is mutable so that the list and the callback can be moved out of its captures.
    RecoverAuthToken(userId, [this, addresses = std::move(addresses), onDone = std::move(onDone)]() mutable {
        DeleteNext(std::move(addresses), 0, true, std::move(onDone));
    });
}

// Handles one address per call and passes the running result on. If the second of four deletions
// fails, isAllDeleted goes true, false, false, false; the call with next = 4 then reports false.
void UserRecords::DeleteNext(std::vector<std::string> addresses, std::size_t next, bool isAllDeleted,
                             std::function<void(bool)> onDone) {
    if (next >= addresses.size()) {
        if (isAllDeleted) {
            Log("Delete all records");
            // Cleared only after the last answer, because the remaining deletions still need the
            // token.
            database.ClearAuthToken();
        } else {
            // The token stays, so the player can try the deletion again.
            LogError("DeleteAccount: some records could not be deleted; the account is kept");
        }
        if (onDone) onDone(isAllDeleted);
        return;
    }
    // Copied out before the call: the capture below moves the list away, and the order in which
    // arguments are evaluated is not fixed.
    std::string address = addresses[next];
    database.Send({HttpMethod::Delete, address, {}, {}, {}}, [this, addresses = std::move(addresses), next,
                                                              isAllDeleted, onDone = std::move(onDone)](
                                                                 const HttpResponse& response) mutable {
        const bool isDeleted = response.IsSuccess();
        if (!isDeleted) {
            Log("DeleteAccount failed: " + AddressForLog(addresses[next]) + " " +
                std::to_string(response.responseCode) + " " + response.error);
        }
        DeleteNext(std::move(addresses), next + 1, isAllDeleted && isDeleted, std::move(onDone));
    });
}

}  // namespace sf
