// The game's wrapper of the remote-configuration service: registers the built-in
// defaults once the service reports ready, fetches with a two-hour cache expiry,
// and reads each tuning value as an integer. While the service is not ready every
// read answers its not-ready value; the keys with a "remote_" cache answer the last
// value a ready read returned, so a run without the service still uses it.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/remote_config/RemoteConfig.h"
#include "session/CheckedPrefs.h"

namespace sf {

class FirebaseRemoteConfig : public Component {
public:
    // The first component created; cleared when it is destroyed.
    static inline FirebaseRemoteConfig* staticInstance = nullptr;

    // `service` null means the platform has none (every read is the not-ready value);
    // `cache` null means no "remote_" values are kept across runs.
    FirebaseRemoteConfig(RemoteConfig* service, CheckedPrefs* cache);
    ~FirebaseRemoteConfig() override;

    // Start-up: the readiness check runs one second later.
    void RunInitializeFirebaseRemoteConfig();
    void CallInitializeFirebase();
    void InitializeFirebaseRemoteConfig();
    // Asks for values at most two hours old; a successful fetch is activated.
    void FetchData();

    std::int32_t GetBonusCoinKill();
    std::int32_t GetBonusCoinHeadshot();
    std::int32_t GetForceUpdateVersion();
    std::int32_t GetNoticeUpdateVersion();
    std::int32_t GetTimeOfBattle();
    std::int32_t GetEnableSendLocalPush();
    std::int32_t GetShowFullAdsAfterCount();

    DependencyStatus dependencyStatus = DependencyStatus::UnavailableOther;
    bool isFirebaseInitialized = false;

    // The defaults table registered with the service.
    static ConfigValues DefaultValues();

private:
    struct RemoteKey {
        std::string_view key;
        std::int32_t notReadyValue;
        bool isCached;
    };
    std::int32_t ReadValue(const RemoteKey& remoteKey);
    std::int32_t ReadNotReadyValue(const RemoteKey& remoteKey) const;

    RemoteConfig* service;
    CheckedPrefs* cache;
};

}  // namespace sf
