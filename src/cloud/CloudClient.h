// Everything the hub reaches in the cloud, wired once per run: the request layer,
// the server clock, the user check and creation, the record operations, the
// recovery indexes and the social profile. The process registers it as a service
// (Services::Set<CloudClient>) and the hub's cloud operations forward to it.
// Build it after the hub: the device token lives in the hub's checked store.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "cloud/CloudDatabase.h"
#include "cloud/RecoveryIndex.h"
#include "cloud/ServerClock.h"
#include "cloud/SocialProfile.h"
#include "cloud/UserCheck.h"
#include "cloud/UserCreation.h"
#include "cloud/UserRecords.h"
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

private:
    CloudDatabase cloudDatabase;
    ServerClock clock;
    UserCheck check;
    UserCreation creation;
    UserRecords records;
    RecoveryIndex recovery;
    std::unique_ptr<SocialProfile> social;
};

}  // namespace sf
