// Remote configuration for tests: the test sets the readiness answer, the
// remote values and whether fetches fail; answers come through the main-thread
// queue like the real service's. Every fetch goes to the "server" (no cache).
#pragma once

#include "platform/http/HttpClient.h"
#include "platform/remote_config/RemoteConfig.h"

namespace sf {

class InProcessRemoteConfig : public RemoteConfig {
public:
    explicit InProcessRemoteConfig(PostToMainThread postToMainThread);

    void CheckDependencies(std::function<void(DependencyStatus)> onChecked) override;
    void SetDefaults(ConfigValues defaults) override;
    void Fetch(std::chrono::seconds cacheExpiration, std::function<void(FetchStatus)> onFetched) override;
    bool Activate() override;
    ConfigValue GetValue(std::string_view key) const override;

    void SetDependencyStatus(DependencyStatus status) { dependencyStatus = status; }
    void SetRemoteValues(ConfigValues values) { remoteValues = std::move(values); }
    void SetFetchStatus(FetchStatus status) { fetchStatus = status; }
    int FetchCount() const { return fetchCount; }
    std::chrono::seconds LastCacheExpiration() const { return lastCacheExpiration; }

private:
    const PostToMainThread postToMainThread;
    ConfigValueTable table;
    DependencyStatus dependencyStatus = DependencyStatus::Available;
    ConfigValues remoteValues;
    FetchStatus fetchStatus = FetchStatus::Success;
    int fetchCount = 0;
    std::chrono::seconds lastCacheExpiration{0};
};

}  // namespace sf
