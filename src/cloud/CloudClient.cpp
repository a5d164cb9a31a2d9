/*
 * Checks the cloud addresses from the deployment settings and wires the cloud services together
 * over one shared database layer. Read supplies the settings, and the constructor passes them on
 * to the services.
 */
#include "cloud/CloudClient.h"

#include <utility>

#include "base/Log.h"
#include "platform/http/Url.h"
#include "session/GameMaster.h"
#include "session/Localize.h"

namespace sf {
namespace {

std::optional<std::string> ReadAddress(const DeploymentSettings& settings, std::string_view key) {
    std::optional<std::string> address = settings.GetText(key);
    // A missing setting passes through as empty without this error; only a present but malformed
    // one is reported here.
    if (address && !SplitUrl(*address)) {
        LogError("Deployment setting \"" + std::string(key) + "\" must be an absolute http or https address");
        return std::nullopt;
    }
    return address;
}

}  // namespace

std::optional<CloudClientSettings> CloudClientSettings::Read(const DeploymentSettings& settings) {
    std::optional<std::string> root = ReadAddress(settings, "cloud_database_url");
    std::optional<std::string> serverTime = ReadAddress(settings, "server_time_url");
    // Both settings are read before this test, so two bad addresses are both reported in one run.
    if (!root || !serverTime) return std::nullopt;
    CloudClientSettings result;
    result.databaseURL = std::move(*root);
    // The root must end in a slash, so "db" becomes "db/".
    if (result.databaseURL.back() != '/') result.databaseURL += '/';
    result.serverTimeURL = std::move(*serverTime);
    return result;
}

// Members are built in declaration order, not in the order written here: the database comes before
// its users, and records and recovery before the social profile that takes them. The stream is
// last, so nextFrame can be moved into it after the clock has used it. The lambdas look up the
// user when called, so they follow a later change of user.
CloudClient::CloudClient(HttpClient& http, CloudClientSettings settings, PostToMainThread nextFrame,
                         SocialLogin* socialLogin)
    : cloudDatabase(http, settings.databaseURL, GameMaster::Prefs()),
      clock(http, settings.serverTimeURL, settings.localClock, nextFrame),
      check(cloudDatabase),
      creation(cloudDatabase, settings.deviceId, settings.randomSeed),
      records(cloudDatabase, settings.deviceId, settings.localClock),
      recovery(cloudDatabase),
      social(socialLogin != nullptr ? std::make_unique<SocialProfile>(*socialLogin, records, recovery)
                                    : nullptr),
      utcClock(settings.utcClock ? settings.utcClock : LocalClock(CurrentUtcTimeValue)),
      friends(cloudDatabase, [] { return GameMaster::UserId(); }),
      messages(cloudDatabase, [] { return GameMaster::UserId(); }, utcClock),
      pushes(cloudDatabase, [] { return GameMaster::UserName(); },
             [](std::string_view key) { return Localize::translate(key); }),
      stream(std::move(nextFrame), settings.pushStream) {}

}  // namespace sf
