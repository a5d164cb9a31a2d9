/*
 * Looks up the user belonging to a device id and restores the progress found. CheckUserExist
 * classifies the answer as error, not found or found, and calls RestoreUserRecord for a usable
 * record before telling the caller. A generation number shared with DropPendingChecks separates
 * current answers from abandoned ones.
 */
#include "cloud/UserCheck.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "base/Log.h"
#include "platform/http/HttpClient.h"
#include "session/GameMaster.h"

namespace sf {
namespace {

// Limits the value to the 32-bit range before narrowing it: 3000000000 becomes 2147483647, where a
// plain cast would turn it negative.
std::int32_t ReadInt32(const CloudJson& record, std::string_view member, std::int32_t fallback) {
    const std::int64_t value = ReadCloudInteger(record, member, fallback);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

UserCheck::UserCheck(CloudDatabase& database) : database(database) {}

void UserCheck::CheckUserExist(std::string uuid, std::function<void(UserCheckResult)> onAnswered) {
    database.Send(
        {HttpMethod::Get, database.paths().UserCheck(uuid), {}, {}, {}},
        [this, generation = checkGeneration,
         onAnswered = std::move(onAnswered)](const HttpResponse& response) {
            // The number was copied when the request was sent. If DropPendingChecks has raised it
            // since, the caller is not called at all, so it must not wait for a result.
            if (generation != checkGeneration) {
                Log("CheckUserExist: a late answer was dropped; this check was given up");
                return;
            }
            UserCheckResult result = UserCheckResult::NotFound;
            if (!response.IsSuccess()) {
                Log("CheckUserExist ERROR: " + response.error);
                result = UserCheckResult::Error;
            } else if (!IsNoData(response.body)) {
                // An answer that cannot be read says nothing about the device's
                // user; taking it for "none" would make a second one.
                const CloudJson users = CloudJson::parse(response.body, nullptr, false);
                if (users.is_discarded()) {
                    Log("CheckUserExist ERROR: the answer is not JSON");
                    // The first entry alone is used, even if several records match; its key is the
                    // user id. An empty object, or a first entry that is not an object, leaves the
                    // result at NotFound.
                    result = UserCheckResult::Error;
                } else if (users.is_object() && !users.empty() && users.begin().value().is_object()) {
                    database.ReceiveAuthToken(response);
                    RestoreUserRecord(users.begin().key(), users.begin().value());
                    result = UserCheckResult::Found;
                }
            }
            if (onAnswered) onAnswered(result);
        });
}

// Without a preference store nothing is restored, not even the hub values.
void UserCheck::RestoreUserRecord(const std::string& userId, const CloudJson& record) {
    CheckedPrefs* prefs = GameMaster::Prefs();
    if (prefs == nullptr) return;
    GameMaster::SetUserId(userId);
    GameMaster::SetUserName(ReadCloudText(record, "name", "Player"));
    GameMaster::SetFbId(ReadCloudText(record, "fb_id", ""));
    GameMaster::SetUserLevel(ReadInt32(record, "level", 1));
    GameMaster::SetUserExp(ReadInt32(record, "exp", 0));
    GameMaster::SetUserCoin(ReadInt32(record, "coin", 100));
    GameMaster::SetUserScore(ReadInt32(record, "score", 0));
    GameMaster::SetTeamDrovikWinCount(ReadInt32(record, "team_win", 0));
    GameMaster::SetDeathMatchWinCount(ReadInt32(record, "deathmatch_win", 0));
    GameMaster::SetFriendDrovikWinCount(ReadInt32(record, "friend_win", 0));

    // From here on, an empty text or a number that is not positive leaves the present local value
    // alone, unlike the members above, which are overwritten with their defaults.
    if (const std::string items = ReadCloudText(record, "list_item", ""); !items.empty()) {
        prefs->SetString(kListUserItem.key, items);
    }
    if (const std::int32_t policer = ReadInt32(record, "policer_in_use", 0); policer > 0) {
        GameMaster::SetItemIdPolicerInUser(policer);
    }
    if (const std::int32_t gangster = ReadInt32(record, "gangter_in_use", 0); gangster > 0) {
        GameMaster::SetItemIdGangterInUser(gangster);
    }
    if (const std::int32_t mission = ReadInt32(record, "unlock_mission", 0); mission > 0) {
        prefs->SetInt(kUserUnlockMission.key, mission);
    }
    if (const std::string missions = ReadCloudText(record, "user_list_mission", ""); !missions.empty()) {
        prefs->SetString(kUserListMission.key, missions);
    }
}

}  // namespace sf
