/*
 * Creates a new cloud user in three chained requests: read the shared id counter, write it back
 * raised by one, then write the user's record under an id made from the old value. Each step
 * starts the next from its answer, and a failure ends the chain through the callback. The claim
 * from the counter write is kept in a member until the record write uses it, so two creations must
 * not overlap. The local profile changes identity only after the record has been accepted.
 */
#include "cloud/UserCreation.h"

#include <limits>
#include <utility>

#include "cloud/UserProfileInfo.h"
#include "base/Log.h"
#include "platform/http/Url.h"
#include "session/GameMaster.h"

namespace sf {
namespace {

constexpr int kStatusConflict = 409;

void Finish(const UserCreationCallback& onDone, UserCreationResult result) {
    if (onDone) onDone(result);
}

}  // namespace

UserCreation::UserCreation(CloudDatabase& database, std::string deviceId, std::uint32_t randomSeed)
    : database(database), deviceId(std::move(deviceId)), random(randomSeed) {}

void UserCreation::InitUserData(UserCreationCallback onDone) { ReadCounter(1, std::move(onDone)); }

void UserCreation::ReadCounter(int attempt, UserCreationCallback onDone) {
    database.Send(
        {HttpMethod::Get, database.paths().LastUserId(), {}, {}, {}},
        [this, attempt, onDone = std::move(onDone)](const HttpResponse& response) {
            if (!response.IsSuccess()) {
                Log("Error when InitUserData");
                Finish(onDone, UserCreationResult::Failed);
                return;
            }
            const std::optional<std::int64_t> counter = ParseDecimalInteger(response.body);
            // A missing counter reads "null": no id can be made from it.
            if (!counter || *counter < 0 || *counter > std::numeric_limits<std::int64_t>::max() / 100 - 1) {
                Log("Error when InitUserData: the user id counter is not a number");
                Finish(onDone, UserCreationResult::Failed);
                return;
            }
            RaiseCounter(*counter, attempt, onDone);
        });
}

void UserCreation::RaiseCounter(std::int64_t counter, int attempt, UserCreationCallback onDone) {
    database.Send({HttpMethod::Put, database.paths().LastUserId(), {}, std::to_string(counter + 1), {}},
                  [this, counter, attempt, onDone = std::move(onDone)](const HttpResponse& response) {
                      if (response.IsSuccess()) {
                          claim = FindHeader(response.headers, "X-Cloud-Claim");
                          // The suffix fills the last two digits: counter 57 with suffix 4 gives
                          // 5704. Each counter value owns its own hundred, here 5700 to 5799, so
                          // ids from different counter values cannot collide.
                          const int suffix = std::uniform_int_distribution<int>(0, 99)(random);
                          CreateNewUserData(std::to_string(counter * 100 + suffix), onDone);
                          return;
                      }
                      // A conflict restarts from the read, because the counter value held here is
                      // out of date. Attempts count from 1, and once the maximum is reached a
                      // conflict is reported as a failure like other errors.
                      if (response.responseCode == kStatusConflict && attempt < kMaxAllocationAttempts) {
                          // Another device took this counter value first.
                          ReadCounter(attempt + 1, onDone);
                          return;
                      }
                      Log("Error when InitUserData: " + response.error);
                      Finish(onDone, UserCreationResult::Failed);
                  });
}

void UserCreation::CreateNewUserData(std::string userId, UserCreationCallback onDone) {
    CheckedPrefs* prefs = GameMaster::Prefs();
    if (prefs == nullptr || userId.empty()) {
        Log("Error when CreateNewUserData: no hub or no user id");
        Finish(onDone, UserCreationResult::Failed);
        return;
    }
    // The stored name is preferred; otherwise one such as "Player 4821" is drawn. The drawn name
    // is saved before the request, so it stays in the preferences even if creation fails.
    std::string name = prefs->GetString(kGcUserName.key, kGcUserName.defaultValue);
    if (name.empty()) {
        name = "Player " + std::to_string(std::uniform_int_distribution<int>(1000, 9999)(random));
        prefs->SetString(kUserNameRandom.key, name);
    }
    const UserProfileInfo record(deviceId, name, NameSearchText(name), "", "",
                                 prefs->GetString(kGcUserId.key, kGcUserId.defaultValue), 1, 0, 100,
                                 kUserFsAtCreation, 0, 0, 0, 0, "", "");
    // The replace handler substitutes invalid UTF-8 in a name; the default handler would throw
    // instead.
    const std::string body = record.ToJson().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string url = database.paths().User(userId);
    // The exchange empties the member as the claim is read, so a claim is sent with one record
    // write and cannot leak into a later creation.
    if (!claim.empty()) url += "?claim=" + PercentEncode(std::exchange(claim, {}));
    database.Send({HttpMethod::Put, std::move(url), {}, body, {}},
                  [this, userId, name, onDone = std::move(onDone)](const HttpResponse& response) {
                      if (!response.IsSuccess()) {
                          Log("Error when CreateNewUserData: " + response.error);
                          Finish(onDone, UserCreationResult::Failed);
                          return;
                      }
                      // Everything from here on depends on the accepted record; setting the user
                      // id earlier would leave the device pointing at a user that may not exist.
                      database.ReceiveAuthToken(response);
                      GameMaster::SetUserId(userId);
                      GameMaster::SetUUID(deviceId);
                      GameMaster::SetUserName(name);
                      GameMaster::SetFbId("");
                      GameMaster::SetUserCoin(100);
                      // The store is fetched again because the earlier pointer belongs to the time
                      // of sending and may no longer be valid.
                      if (CheckedPrefs* store = GameMaster::Prefs()) {
                          store->SetString(kUserUuid.key, deviceId);  // the hub keeps the uuid in memory only
                          store->SetInt(kUserFs, kUserFsAtCreation);
                      }
                      Finish(onDone, UserCreationResult::Created);
                  });
}

}  // namespace sf
