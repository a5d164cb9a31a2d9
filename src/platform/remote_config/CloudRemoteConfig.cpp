/*
 * Fetches the remote configuration node over HTTP, turns it into text values and keeps the last
 * good answer in a cache file. The constructor reads that file, so Fetch can answer from it after
 * a restart; otherwise an answer goes through ReceiveAnswer into the table and then to the file.
 * GetValue sees fetched values only after Activate, and serves the earlier ones or the defaults
 * until then. A failed fetch changes neither the table nor the cache.
 */
#include "platform/remote_config/CloudRemoteConfig.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include "base/Log.h"
#include "platform/http/Url.h"

namespace sf {

std::optional<ConfigValues> ParseRemoteConfigNode(std::string_view body) {
    // With exceptions turned off, broken JSON comes back as a discarded value instead of a throw.
    const nlohmann::json node = nlohmann::json::parse(body, nullptr, false);
    if (node.is_discarded()) return std::nullopt;
    if (node.is_null()) return ConfigValues{};
    if (!node.is_object()) return std::nullopt;
    ConfigValues values;
    for (const auto& [key, value] : node.items()) {
        // A null entry counts as absent, so the key falls back to its default.
        if (value.is_null()) continue;
        // Texts lose their quotes and the rest keeps its JSON form: "180" and 180 both become 180,
        // and true becomes the text true.
        values[key] = value.is_string() ? value.get<std::string>() : value.dump();
    }
    return values;
}

CloudRemoteConfig::CloudRemoteConfig(HttpClient& http, std::string databaseRoot, std::filesystem::path cacheFile,
                                     PostToMainThread postToMainThread, SystemClock clock)
    : http(http),
      databaseRoot(std::move(databaseRoot)),
      cacheFile(std::move(cacheFile)),
      postToMainThread(std::move(postToMainThread)),
      clock(std::move(clock)) {
    LoadCache();
}

void CloudRemoteConfig::CheckDependencies(std::function<void(DependencyStatus)> onChecked) {
    DependencyStatus status = DependencyStatus::Available;
    // Only the form of the address is tested; no request is sent. The final slash matters because
    // Fetch appends the node's name directly.
    if (!SplitUrl(databaseRoot) || !databaseRoot.ends_with('/')) {
        LogError("Remote config: database root is not an http(s) address ending in \"/\": " +
                 AddressForLog(databaseRoot));
        status = DependencyStatus::UnavailableInvalid;
    }
    postToMainThread([onChecked = std::move(onChecked), status] { onChecked(status); });
}

void CloudRemoteConfig::SetDefaults(ConfigValues defaults) { table.SetDefaults(std::move(defaults)); }

bool CloudRemoteConfig::Activate() { return table.Activate(); }

ConfigValue CloudRemoteConfig::GetValue(std::string_view key) const { return table.Read(key); }

void CloudRemoteConfig::Fetch(std::chrono::seconds cacheExpiration, std::function<void(FetchStatus)> onFetched) {
    // With an expiry of 7200 seconds, an answer 7199 seconds old is served again and one 7200
    // seconds old is fetched anew. An expiry of 0 goes to the network each time.
    const auto now = clock();
    // A fetch time in the future means the clock was set back: the cache no longer says how old it is.
    if (lastFetch && lastFetch->fetchTime <= now && now - lastFetch->fetchTime < cacheExpiration) {
        // Storing marks the values as new, so the next Activate returns true even if they are
        // already active.
        table.StoreFetched(lastFetch->values);
        postToMainThread([onFetched = std::move(onFetched)] { onFetched(FetchStatus::Success); });
        return;
    }
    const std::weak_ptr<int> alive = lifetime;
    http.Get(databaseRoot + "remote_config.json",
             [this, alive, onFetched = std::move(onFetched)](const HttpResponse& response) {
                 // The object may be gone by now, so the token is tested before any member is
                 // touched.
                 if (alive.expired()) return;
                 ReceiveAnswer(response, onFetched);
             });
}

void CloudRemoteConfig::ReceiveAnswer(const HttpResponse& response, const std::function<void(FetchStatus)>& onFetched) {
    if (!response.IsSuccess()) {
        LogWarning("Remote config fetch failed: " + response.error);
        onFetched(FetchStatus::Failure);
        return;
    }
    auto values = ParseRemoteConfigNode(response.body);
    if (!values) {
        LogError("Remote config fetch failed: the node remote_config is not a JSON object");
        onFetched(FetchStatus::Failure);
        return;
    }
    // Copied here first, because the next line moves the values away.
    lastFetch = CachedFetch{clock(), *values};
    table.StoreFetched(std::move(*values));
    SaveCache();
    onFetched(FetchStatus::Success);
}

void CloudRemoteConfig::LoadCache() {
    std::ifstream file(cacheFile, std::ios::binary);
    if (!file) return;  // first run
    std::stringstream text;
    text << file.rdbuf();
    const nlohmann::json cache = nlohmann::json::parse(text.str(), nullptr, false);
    // Each key is tested for presence before it is read: indexing a const JSON object with a
    // missing key is undefined.
    const bool isValid = cache.is_object() && cache.contains("fetchTime") && cache["fetchTime"].is_number_integer() &&
                         cache.contains("values") && cache["values"].is_object();
    auto values = isValid ? ParseRemoteConfigNode(cache["values"].dump()) : std::nullopt;
    if (!values) {
        LogError("Remote config cache " + cacheFile.string() + " is unreadable; ignored");
        return;
    }
    const auto fetchTime = std::chrono::system_clock::time_point(std::chrono::seconds(cache["fetchTime"].get<std::int64_t>()));
    lastFetch = CachedFetch{fetchTime, std::move(*values)};
}

void CloudRemoteConfig::SaveCache() const {
    if (!lastFetch) return;
    const nlohmann::json cache = {
        {"fetchTime", std::chrono::duration_cast<std::chrono::seconds>(lastFetch->fetchTime.time_since_epoch()).count()},
        {"values", lastFetch->values}};
    std::error_code error;
    // The error is not tested here: without the directory, opening the file below fails and is
    // logged.
    std::filesystem::create_directories(cacheFile.parent_path(), error);
    std::filesystem::path temporary = cacheFile;
    temporary += ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        // Text that is not valid UTF-8 gets replacement characters; the default handler would
        // throw.
        file << cache.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        file.flush();
        if (!file) {
            LogError("Remote config cache " + cacheFile.string() + " could not be written");
            std::filesystem::remove(temporary, error);
            return;
        }
    }
    // The inner block has closed the file by now. If the rename fails, the previous cache file
    // stays.
    std::filesystem::rename(temporary, cacheFile, error);
    if (error) LogError("Remote config cache " + cacheFile.string() + " could not be replaced: " + error.message());
}

}  // namespace sf
