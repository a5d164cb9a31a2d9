/*
 * Reads integer tuning values from the remote configuration service and falls back to fixed or
 * cached values while it is not ready. Start-up runs as a chain: a delayed readiness check, then
 * the defaults, then a fetch whose values are activated on success. The initialized flag, set once
 * the defaults are registered, switches the getters from the fallback to the service. Getters may
 * be called at any point of the chain; a ready read of a cached key also refreshes the value that
 * later runs fall back on.
 */
#include "session/FirebaseRemoteConfig.h"

#include <chrono>
#include <string>

#include "base/Log.h"
#include "session/ItemDataReader.h"
#include "session/ProfileKeys.h"

namespace sf {
namespace {

constexpr std::chrono::seconds kCacheExpiration{2 * 60 * 60};

}  // namespace

FirebaseRemoteConfig::FirebaseRemoteConfig(RemoteConfig* service, CheckedPrefs* cache)
    : service(service), cache(cache) {
    // A later component does not take the place of the first, and it is not promoted when the
    // first is destroyed.
    if (staticInstance == nullptr) staticInstance = this;
}

FirebaseRemoteConfig::~FirebaseRemoteConfig() {
    if (staticInstance == this) staticInstance = nullptr;
}

// The getters at the end repeat some of these numbers as their not-ready values, such as 215 for
// time_of_battle. Keep the two in step, or an uncached key changes its answer when the service
// becomes ready, even with nothing fetched.
ConfigValues FirebaseRemoteConfig::DefaultValues() {
    return {
        {"bonus_coin_kill", "1"},
        {"bonus_coin_headshot", "1"},
        {"force_update_version", "0"},
        {"notice_update_version", "0"},
        {"time_of_battle", "215"},
        {"enable_send_local_push", "1"},
        {"show_full_ads_after_count", "0"},
        {"lang", "0"},
        {"version_in_review", "0"},
        {"mode_in_review", "0"},
        {"mode_open", "0"},
        {"show_ads_mode", "2"},
        {"show_ad_before_battle", "0"},
        {"show_ads_after_time", "300"},
        {"show_ads_after_time_first", "300"},
        {"enable_show_banner", "0"},
        {"rate_to_show_ads", "1000"},
        {"rate_to_show_full_ads", "1"},
        {"show_ad_before_battle_mode", "0"},
    };
}

void FirebaseRemoteConfig::RunInitializeFirebaseRemoteConfig() {
    Invoke("CallInitializeFirebase", 1.0f, [this] { CallInitializeFirebase(); });
}

void FirebaseRemoteConfig::CallInitializeFirebase() {
    // Without a service the initialized flag stays false, so the getters go on giving their
    // not-ready values.
    if (service == nullptr) {
        LogError("Could not resolve all remote config dependencies: no remote configuration service");
        return;
    }
    // The answer may come after this component is gone (the hub was destroyed).
    service->CheckDependencies([self = ref(), this](DependencyStatus status) {
        // This must come before any member is touched, since the lambda also holds a bare this
        // that dangles once the component is destroyed.
        if (!self) return;
        dependencyStatus = status;
        if (status != DependencyStatus::Available) {
            LogError("Could not resolve all remote config dependencies: " +
                     std::to_string(static_cast<int>(status)));
            return;
        }
        // The order matters: FetchData returns at once while the initialized flag is false.
        InitializeFirebaseRemoteConfig();
        FetchData();
    });
}

void FirebaseRemoteConfig::InitializeFirebaseRemoteConfig() {
    if (service == nullptr) return;
    // The defaults go in before the flag is set, so the first ready read finds a value for its key
    // even when no fetch has succeeded yet.
    service->SetDefaults(DefaultValues());
    isFirebaseInitialized = true;
    Log("Remote config initialized");
}

void FirebaseRemoteConfig::FetchData() {
    if (!isFirebaseInitialized || service == nullptr) return;
    service->Fetch(kCacheExpiration, [self = ref(), this](FetchStatus status) {
        if (!self) return;
        if (status != FetchStatus::Success) {
            // The previous active values (or the defaults) stay in force.
            Log("Remote config fetch did not complete; keeping the current values");
            return;
        }
        // Fetched values do not show in reads until they are activated, so without this call the
        // getters would keep giving the earlier ones.
        service->Activate();
    });
}

std::int32_t FirebaseRemoteConfig::ReadNotReadyValue(const RemoteKey& remoteKey) const {
    // Uncached keys give their fixed value. Cached ones look in the preferences and use the fixed
    // value when nothing is stored.
    if (!remoteKey.isCached || cache == nullptr) return remoteKey.notReadyValue;
    return cache->GetInt(std::string(kRemoteValuePrefix) + std::string(remoteKey.key),
                         remoteKey.notReadyValue);
}

// Takes the service's text, trims it and parses it as an integer. Text that does not parse is
// logged and answered from the fallback, so callers get a number in every case.
std::int32_t FirebaseRemoteConfig::ReadValue(const RemoteKey& remoteKey) {
    if (!isFirebaseInitialized || service == nullptr) return ReadNotReadyValue(remoteKey);
    const ConfigValue value = service->GetValue(remoteKey.key);
    const std::optional<std::int32_t> number = ParseDataInteger(TrimWhiteSpace(value.text));
    if (!number) {
        // An operator typo must not stop a match or poison the cache: answer as if
        // the service were not ready.
        LogError("Remote config value \"" + std::string(remoteKey.key) + "\" is not a decimal integer: \"" +
                 value.text + "\"; using " + std::to_string(ReadNotReadyValue(remoteKey)));
        return ReadNotReadyValue(remoteKey);
    }
    // If the service says 180 for time_of_battle and nothing is stored, the cache answers 215, the
    // two differ and 180 is written; a later run without the service then plays 180. If the
    // service says 215, nothing needs writing.
    if (remoteKey.isCached && cache != nullptr) {
        const std::string cacheKey = std::string(kRemoteValuePrefix) + std::string(remoteKey.key);
        // Reads run every match; write only when a later not-ready read would differ.
        if (cache->GetInt(cacheKey, remoteKey.notReadyValue) != *number) {
            cache->SetInt(cacheKey, *number);
        }
    }
    return *number;
}

std::int32_t FirebaseRemoteConfig::GetBonusCoinKill() { return ReadValue({"bonus_coin_kill", 1, false}); }
std::int32_t FirebaseRemoteConfig::GetBonusCoinHeadshot() {
    return ReadValue({"bonus_coin_headshot", 1, false});
}
std::int32_t FirebaseRemoteConfig::GetForceUpdateVersion() {
    return ReadValue({"force_update_version", 0, false});
}
std::int32_t FirebaseRemoteConfig::GetNoticeUpdateVersion() {
    return ReadValue({"notice_update_version", 0, false});
}
// Cached, unlike the four keys above: the last value read from the service outlives the run.
std::int32_t FirebaseRemoteConfig::GetTimeOfBattle() { return ReadValue({"time_of_battle", 215, true}); }
std::int32_t FirebaseRemoteConfig::GetEnableSendLocalPush() {
    return ReadValue({"enable_send_local_push", 1, true});
}
std::int32_t FirebaseRemoteConfig::GetShowFullAdsAfterCount() {
    return ReadValue({"show_full_ads_after_count", 0, true});
}

}  // namespace sf
