/*
 * Links a social id to a user id in the cloud and looks the link up again. The two public store
 * methods differ in path, record member and preference key and share Store; the two lookups share
 * ReadList in the same way. Nothing is cached here, so each lookup with an id sends a request.
 */
#include "cloud/RecoveryIndex.h"

#include <utility>

#include "base/Log.h"
#include "session/GameMaster.h"
#include "session/ProfileKeys.h"

namespace sf {

RecoveryIndex::RecoveryIndex(CloudDatabase& database) : database(database) {}

std::string RecoveryIndex::RecoveryEntry(const std::string& userId) {
    return "{ \"user_id\":" + ToJsonString(userId) + "}";
}

void RecoveryIndex::StoreFbId(const std::string& fbId, const std::string& userId) {
    Store(database.paths().FbRecovery(fbId), "fb_id", kIsUploadFbId.key, fbId, userId);
}

void RecoveryIndex::StoreGameCenterId(const std::string& gameCenterId, const std::string& userId) {
    Store(database.paths().GcRecovery(gameCenterId), "gc_id", kIsUploadGcId.key, gameCenterId, userId);
}

void RecoveryIndex::Store(const std::string& indexAddress, const std::string& recordMember,
                          std::string_view uploadedKey, const std::string& socialId,
                          const std::string& userId) {
    // An empty id would address the whole index or the "users" node itself.
    if (socialId.empty() || userId.empty()) {
        LogError("Recovery index: " + recordMember + " or user id is empty; nothing sent");
        return;
    }
    // The two writes are independent: the record member below is sent without waiting for this
    // answer, and the flag reports on the index alone. The flag is not consulted here, so a
    // repeated call posts again. The key is copied into a string because the view might not
    // outlive the request.
    database.PostHttpRequest(indexAddress, RecoveryEntry(userId),
                             [uploadedKey = std::string(uploadedKey)](const CloudAnswer& answer) {
                                 if (!answer) return;
                                 if (CheckedPrefs* prefs = GameMaster::Prefs()) prefs->SetInt(uploadedKey, 1);
                             });
    database.PutValue(database.paths().UserMember(userId, recordMember), ToJsonString(socialId));
}

void RecoveryIndex::GetListUserIdByFbId(const std::string& fbId, RecoveryListCallback callback) {
    // An empty id is passed on as an empty address, which ReadList treats as "nothing to look up";
    // building the path anyway would address more than one id's list.
    ReadList(fbId.empty() ? std::string() : database.paths().FbRecoveryList(fbId), std::move(callback));
}

void RecoveryIndex::GetListUserIdByGameCenterId(const std::string& gameCenterId,
                                                RecoveryListCallback callback) {
    ReadList(gameCenterId.empty() ? std::string() : database.paths().GcRecoveryList(gameCenterId),
             std::move(callback));
}

void RecoveryIndex::ReadList(const std::string& address, RecoveryListCallback callback) {
    if (address.empty()) {
        LogError("Recovery index: no id to look up; nothing sent");
        // In this case the callback runs before the method returns, not later as with a real
        // answer.
        if (callback) callback(std::nullopt);
        return;
    }
    database.GetHttpRequest(address, [callback = std::move(callback)](const CloudAnswer& answer) {
        // "false" and other non-objects are no data too.
        if (callback) callback(answer ? ParseCloudObject(*answer) : std::nullopt);
    });
}

}  // namespace sf
