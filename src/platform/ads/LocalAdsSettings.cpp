/*
 * Lays deployment keys over the defaults of a fresh LocalAdsSettings. Each key passes through
 * ReadSetting, which hands an accepted value to a small lambda that converts it and stores it in
 * its field. Keys are independent, so one bad value leaves the others in effect. Placements are
 * not read here and keep their defaults.
 */
#include "platform/ads/LocalAdsSettings.h"

#include <functional>
#include <limits>

#include "base/Log.h"

namespace sf {
namespace {

void ReadSetting(const DeploymentSettings& settings, std::string_view key, std::int64_t lowest,
                 std::int64_t highest, const std::function<void(std::int64_t)>& apply) {
    if (!settings.HasKey(key)) return;
    const std::optional<std::int64_t> value = settings.GetInteger(key);
    if (!value) return;  // the settings reader logged the key
    // Both ends are allowed. The test is made on the 64-bit value, before the lambda narrows it.
    if (*value < lowest || *value > highest) {
        LogError("Ads setting \"" + std::string(key) + "\" must be " + std::to_string(lowest) + " to " +
                 std::to_string(highest) + "; keeping the default");
        return;
    }
    apply(*value);
}

}  // namespace

LocalAdsSettings ReadLocalAdsSettings(const DeploymentSettings& settings) {
    // The largest int, held in 64 bits, so a count that passes the range test also fits the cast
    // to int.
    constexpr std::int64_t kMaximumCount = std::numeric_limits<int>::max();
    LocalAdsSettings ads;
    // Whole percent becomes a fraction: 25 gives a fill rate of 0.25.
    ReadSetting(settings, "ads_fill_percent", 0, 100,
                [&](std::int64_t value) { ads.fillRate = static_cast<double>(value) / 100.0; });
    ReadSetting(settings, "ads_seed", 0, std::numeric_limits<unsigned int>::max(),
                [&](std::int64_t value) { ads.seed = static_cast<unsigned int>(value); });
    ReadSetting(settings, "ads_load_failures", 0, kMaximumCount,
                [&](std::int64_t value) { ads.loadFailures = static_cast<int>(value); });
    ReadSetting(settings, "ads_show_failures", 0, kMaximumCount,
                [&](std::int64_t value) { ads.showFailures = static_cast<int>(value); });
    ReadSetting(settings, "ads_interstitial_seconds", 1, 120,
                [&](std::int64_t value) { ads.interstitialSeconds = static_cast<double>(value); });
    ReadSetting(settings, "ads_rewarded_seconds", 1, 120,
                [&](std::int64_t value) { ads.rewardedSeconds = static_cast<double>(value); });
    return ads;
}

}  // namespace sf
