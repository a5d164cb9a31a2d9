// Remote configuration served by our cloud database: the node "remote_config"
// is a JSON object of key -> value (texts; numbers and booleans are read as
// their JSON text). An operator edits it with one PUT of the whole object:
//
//   curl -X PUT -H "Content-Type: application/json" --data '{"time_of_battle":"180","show_full_ads_after_count":"2"}' "https://DATABASE_ROOT/remote_config.json?auth=$(cat OPERATOR_TOKEN_FILE)"
//
// The last successful fetch is kept in a cache file, so a restart within the
// cache expiry serves it without asking the network:
//   {"fetchTime": <seconds since 1970 UTC>, "values": {"key": "text", ...}}
// The file is replaced atomically (written beside it, then renamed).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/http/HttpClient.h"
#include "platform/remote_config/RemoteConfig.h"

namespace sf {

using SystemClock = std::function<std::chrono::system_clock::time_point()>;

class CloudRemoteConfig : public RemoteConfig {
public:
    // `databaseRoot` is an absolute http(s) address ending in "/".
    CloudRemoteConfig(HttpClient& http, std::string databaseRoot, std::filesystem::path cacheFile,
                      PostToMainThread postToMainThread, SystemClock clock = std::chrono::system_clock::now);

    void CheckDependencies(std::function<void(DependencyStatus)> onChecked) override;
    void SetDefaults(ConfigValues defaults) override;
    void Fetch(std::chrono::seconds cacheExpiration, std::function<void(FetchStatus)> onFetched) override;
    bool Activate() override;
    ConfigValue GetValue(std::string_view key) const override;

private:
    struct CachedFetch {
        std::chrono::system_clock::time_point fetchTime;
        ConfigValues values;
    };
    void LoadCache();
    void SaveCache() const;
    void ReceiveAnswer(const HttpResponse& response, const std::function<void(FetchStatus)>& onFetched);

    HttpClient& http;
    const std::string databaseRoot;
    const std::filesystem::path cacheFile;
    const PostToMainThread postToMainThread;
    const SystemClock clock;
    ConfigValueTable table;
    std::optional<CachedFetch> lastFetch;
    // Answers that arrive after this object is gone see the token expired and stop.
    std::shared_ptr<int> lifetime = std::make_shared<int>(0);
};

// Reads the "remote_config" node's JSON text: "null" (no node) gives no values;
// anything that is not a JSON object gives nothing.
std::optional<ConfigValues> ParseRemoteConfigNode(std::string_view body);

}  // namespace sf
