// Everything the hub reaches in the cloud, wired once per run: the request layer,
// the server clock, the user check and creation, the record operations, the
// recovery indexes, the social profile, the friend records and messages, and the
// push relay with this device's notification stream (open while the run lasts). The process registers it as a service
// (Services::Set<CloudClient>) and the hub's cloud operations forward to it.
// Build it after the hub: the device token lives in the hub's checked store.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "cloud/CloudDatabase.h"
#include "cloud/FriendMessages.h"
#include "cloud/FriendRecords.h"
#include "cloud/PushRelayClient.h"
#include "cloud/RecoveryIndex.h"
#include "cloud/ServerClock.h"
#include "cloud/SocialProfile.h"
#include "cloud/UserCheck.h"
#include "cloud/UserCreation.h"
#include "cloud/UserRecords.h"
#include "platform/notifications/PushStream.h"
#include "platform/settings/DeploymentSettings.h"

namespace sf {

struct CloudClientSettings {
    // The database root, an absolute http(s) address ending in "/" (`databaseURL`).
    std::string databaseURL;
    // The server clock, a GET address whose path ends in "getCurrTime".
    std::string serverTimeURL;
    std::string deviceId;
    LocalClock localClock = CurrentLocalTimeValue;
    std::uint32_t randomSeed = 0;
    // Message stamps and their one-day window (seconds from year 1, UTC).
    LocalClock utcClock = CurrentUtcTimeValue;
    PushStreamSettings pushStream;

    // Reads "cloud_database_url" and "server_time_url"; nothing (after a logged
    // error) when either is missing or not an http(s) address.
    static std::optional<CloudClientSettings> Read(const DeploymentSettings& settings);
};

class CloudClient {
public:
    // `nextFrame` runs work on the next frame; `socialLogin` may be null (no such service).
    CloudClient(HttpClient& http, CloudClientSettings settings, PostToMainThread nextFrame,
                SocialLogin* socialLogin);

    CloudDatabase& database() { return cloudDatabase; }
    ServerClock& serverClock() { return clock; }
    UserCheck& userCheck() { return check; }
    UserCreation& userCreation() { return creation; }
    UserRecords& userRecords() { return records; }
    RecoveryIndex& recoveryIndex() { return recovery; }
    // Null when the run has no social-login service.
    SocialProfile* socialProfile() { return social.get(); }
    FriendRecords& friendRecords() { return friends; }
    FriendMessages& friendMessages() { return messages; }
    PushRelayClient& pushRelay() { return pushes; }
    PushStream& pushStream() { return stream; }
    std::int64_t UtcNow() const { return utcClock(); }

private:
    CloudDatabase cloudDatabase;
    ServerClock clock;
    UserCheck check;
    UserCreation creation;
    UserRecords records;
    RecoveryIndex recovery;
    std::unique_ptr<SocialProfile> social;
    const LocalClock utcClock;
    FriendRecords friends;
    FriendMessages messages;
    PushRelayClient pushes;
    PushStream stream;
};

}  // namespace sf
