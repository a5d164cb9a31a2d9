// The settings of our local ads provider: its placements, how often a load finds an
// ad, how many of the first loads and shows fail, and how long ads play. They make
// the game's load retries and interstitial pacing visible without an ad network.
#pragma once

#include <map>
#include <string>

#include "platform/ads/Ads.h"
#include "platform/settings/DeploymentSettings.h"

namespace sf {

struct LocalAdsSettings {
    // placement id -> kind; loads of other placements fail.
    std::map<std::string, AdKind> placements = {{"Android_Interstitial", AdKind::Interstitial},
                                                {"Android_Rewarded", AdKind::Rewarded},
                                                {"Android_Banner", AdKind::Banner}};
    double fillRate = 1.0;  // chance that a load finds an ad, 0..1
    unsigned int seed = 1;
    int loadFailures = 0;  // the first loads that fail, whatever the fill rate
    int showFailures = 0;  // the first shows that fail
    double interstitialSeconds = 5.0;
    double rewardedSeconds = 15.0;
};

// Reads the optional deployment keys, each an integer; a missing key keeps its
// default and a value out of range is a logged error that keeps it too:
//   "ads_fill_percent" 0..100, "ads_seed", "ads_load_failures" and
//   "ads_show_failures" 0 or more, "ads_interstitial_seconds" and
//   "ads_rewarded_seconds" 1..120.
LocalAdsSettings ReadLocalAdsSettings(const DeploymentSettings& settings);

}  // namespace sf
