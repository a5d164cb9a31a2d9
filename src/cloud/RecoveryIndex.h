// The two recovery indexes: "fbrecovery/" + social-login id and "gcrecovery/" +
// leaderboard-service id, each holding children under generated keys of the form
// {"user_id": "<id>"}. Storing an id adds a child (append-only: storing twice adds
// two) and writes the id into the user's record; reading gives the first 20
// children by key, so another device can find the accounts to recover from.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "cloud/CloudDatabase.h"

namespace sf {

using RecoveryListCallback = std::function<void(const std::optional<CloudJson>& entries)>;

class RecoveryIndex {
public:
    explicit RecoveryIndex(CloudDatabase& database);

    // Sets "is_upload_fb_id" (or "is_upload_gc_id") to 1 once the index answers.
    void StoreFbId(const std::string& fbId, const std::string& userId);
    void StoreGameCenterId(const std::string& gameCenterId, const std::string& userId);

    // The map from generated key to {"user_id": id}, or nothing for a failed read,
    // no data or anything that is not an object.
    void GetListUserIdByFbId(const std::string& fbId, RecoveryListCallback callback);
    void GetListUserIdByGameCenterId(const std::string& gameCenterId, RecoveryListCallback callback);

    // The child written to an index: one blank after the opening brace, none elsewhere.
    static std::string RecoveryEntry(const std::string& userId);

private:
    void Store(const std::string& indexAddress, const std::string& recordMember, std::string_view uploadedKey,
               const std::string& socialId, const std::string& userId);
    void ReadList(const std::string& address, RecoveryListCallback callback);

    CloudDatabase& database;
};

}  // namespace sf
