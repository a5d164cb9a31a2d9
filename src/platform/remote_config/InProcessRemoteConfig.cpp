/*
 * Plays the remote configuration service from values held in memory. Fetch records the call,
 * stores the remote values on success and posts the outcome, while Activate and GetValue work on
 * the same table as the real client.
 */
#include "platform/remote_config/InProcessRemoteConfig.h"

namespace sf {

InProcessRemoteConfig::InProcessRemoteConfig(PostToMainThread postToMainThread)
    : postToMainThread(std::move(postToMainThread)) {}

void InProcessRemoteConfig::CheckDependencies(std::function<void(DependencyStatus)> onChecked) {
    postToMainThread([onChecked = std::move(onChecked), status = dependencyStatus] { onChecked(status); });
}

void InProcessRemoteConfig::SetDefaults(ConfigValues defaults) { table.SetDefaults(std::move(defaults)); }

void InProcessRemoteConfig::Fetch(std::chrono::seconds cacheExpiration, std::function<void(FetchStatus)> onFetched) {
    ++fetchCount;
    lastCacheExpiration = cacheExpiration;
    // Taken at the call, so a later SetFetchStatus does not change an answer already queued.
    const FetchStatus status = fetchStatus;
    if (status == FetchStatus::Success) table.StoreFetched(remoteValues);
    postToMainThread([onFetched = std::move(onFetched), status] { onFetched(status); });
}

bool InProcessRemoteConfig::Activate() { return table.Activate(); }

ConfigValue InProcessRemoteConfig::GetValue(std::string_view key) const { return table.Read(key); }

}  // namespace sf
