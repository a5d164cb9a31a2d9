// The remote-configuration service client: a readiness check, registered
// defaults, fetches that honour a cache expiry, activation of the fetched
// values, and reads of one value as text with where it came from.
// Completions arrive on the main thread; reads never block.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace sf {

// 0 means ready, as the game stores the number in `dependencyStatus`.
enum class DependencyStatus { Available = 0, UnavailableInvalid = 2, UnavailableOther = 7 };

enum class FetchStatus { Success, Failure, Pending };

enum class ValueSource { Static, Default, Remote };

struct ConfigValue {
    std::string text;  // empty for a key nobody knows
    ValueSource source = ValueSource::Static;
};

using ConfigValues = std::map<std::string, std::string>;

inline constexpr std::chrono::seconds defaultCacheExpiration{2 * 60 * 60};

class RemoteConfig {
public:
    virtual ~RemoteConfig() = default;

    virtual void CheckDependencies(std::function<void(DependencyStatus)> onChecked) = 0;
    virtual void SetDefaults(ConfigValues defaults) = 0;
    // A fetch within `cacheExpiration` of the last successful one serves the cached values.
    virtual void Fetch(std::chrono::seconds cacheExpiration, std::function<void(FetchStatus)> onFetched) = 0;
    // Makes the last fetched values the ones read; false when there was nothing new.
    virtual bool Activate() = 0;
    virtual ConfigValue GetValue(std::string_view key) const = 0;
};

// The value bookkeeping both implementations share: defaults, the fetched set
// waiting for activation, and the active set.
class ConfigValueTable {
public:
    void SetDefaults(ConfigValues values) { defaults = std::move(values); }
    void StoreFetched(ConfigValues values) {
        fetched = std::move(values);
        hasUnactivatedFetch = true;
    }
    bool Activate() {
        if (!hasUnactivatedFetch) return false;
        active = fetched;
        hasUnactivatedFetch = false;
        return true;
    }
    ConfigValue Read(std::string_view key) const {
        if (const auto found = active.find(std::string(key)); found != active.end()) {
            return {found->second, ValueSource::Remote};
        }
        if (const auto found = defaults.find(std::string(key)); found != defaults.end()) {
            return {found->second, ValueSource::Default};
        }
        return {};
    }

private:
    ConfigValues defaults;
    ConfigValues fetched;
    ConfigValues active;
    bool hasUnactivatedFetch = false;
};

}  // namespace sf
