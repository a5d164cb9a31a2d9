// Loading and pacing of interstitial (full-screen) ads for the hub. A failed load
// is asked again at once, three times in a row at most, until the next
// LoadInterstitialAd; a shown or broken ad is replaced by a new load. Each ad
// occasion of a match raises the persisted occasion counter, and once it reaches
// the remote threshold a loaded interstitial is shown and the counter restarts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ads/Ads.h"
#include "platform/analytics/Analytics.h"

namespace sf {

// Where the persisted occasion counter ("show_ads_counter") and the remote
// threshold ("show_full_ads_after_count") live; the hub supplies both.
struct InterstitialPacingValues {
    std::function<std::int32_t()> getShowAdsCounter;
    std::function<void(std::int32_t)> setShowAdsCounter;
    std::function<std::int32_t()> getShowFullAdsAfterCount;
};

class InterstitialAds : public AdsListener {
public:
    static constexpr int kMaximumLoadRetries = 3;

    // `ads` or `analytics` may be null when the platform has none; both must outlive this.
    InterstitialAds(Ads* ads, Analytics* analytics, InterstitialPacingValues values);
    ~InterstitialAds() override;
    InterstitialAds(const InterstitialAds&) = delete;
    InterstitialAds& operator=(const InterstitialAds&) = delete;

    // Initialises the ads service with this object as listener; the outcome is only logged.
    void InitializeAds(const std::string& gameId);
    void LoadInterstitialAd();
    void ShowInterstitialAd();
    // One ad occasion (leaving a match, the post-match list, offline end screens).
    void CountAdOccasion();

    // Outcomes of the other placements (rewarded videos) go on to this listener; null: dropped.
    void SetOtherPlacementListener(AdsListener* listener) { otherPlacements = listener; }

    bool IsInterstitialLoaded() const { return adInterstitialIsLoaded; }
    int FailedLoadsInARow() const { return tryLoadAdInterstitialTime; }

    void OnInitializationComplete() override;
    void OnInitializationFailed(const std::string& message) override;
    void OnAdLoaded(const std::string& placement) override;
    void OnAdFailedToLoad(const std::string& placement, const std::string& message) override;
    void OnShowFailure(const std::string& placement, const std::string& message) override;
    void OnShowComplete(const std::string& placement, AdShowCompletion completion) override;

    const std::string adInterstitialUnitId = "Android_Interstitial";

private:
    void ReplaceShownAd();
    void LogAnalytics(std::string_view event) const;

    Ads* ads;
    Analytics* analytics;
    InterstitialPacingValues values;
    AdsListener* otherPlacements = nullptr;
    bool adInterstitialIsLoaded = false;
    int tryLoadAdInterstitialTime = 0;
};

}  // namespace sf
