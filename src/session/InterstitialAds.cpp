/*
 * Ties the ads service to the pacing of interstitials. InitializeAds hands this object to the
 * service as listener, and results come back through the On... methods, each of which first passes
 * foreign placements on. A successful load sets the loaded flag that ShowInterstitialAd depends
 * on, and the end of a show, good or bad, clears it and requests the next ad. CountAdOccasion
 * drives the showing through the persisted counter.
 */
#include "session/InterstitialAds.h"

#include "base/Log.h"

namespace sf {

InterstitialAds::InterstitialAds(Ads* ads, Analytics* analytics, InterstitialPacingValues values)
    : ads(ads), analytics(analytics), values(std::move(values)) {}

InterstitialAds::~InterstitialAds() {
    // The service was given this object as listener, so the pointer is withdrawn before the object
    // goes away.
    if (ads != nullptr) ads->ClearListener(this);
}

void InterstitialAds::InitializeAds(const std::string& gameId) {
    if (ads == nullptr) {
        LogError("Ads initialization skipped: no ads service");
        return;
    }
    ads->Initialize(gameId, false, this);
}

void InterstitialAds::OnInitializationComplete() { Log("Ads initialization complete."); }

void InterstitialAds::OnInitializationFailed(const std::string& message) {
    LogError("Ads initialization failed: " + message);
}

void InterstitialAds::LoadInterstitialAd() {
    if (adInterstitialIsLoaded || ads == nullptr) return;
    tryLoadAdInterstitialTime = 0;
    ads->Load(adInterstitialUnitId);
}

void InterstitialAds::OnAdLoaded(const std::string& placement) {
    if (placement != adInterstitialUnitId) {
        if (otherPlacements != nullptr) otherPlacements->OnAdLoaded(placement);
        return;
    }
    adInterstitialIsLoaded = true;
}

void InterstitialAds::OnAdFailedToLoad(const std::string& placement, const std::string& message) {
    if (placement != adInterstitialUnitId) {
        if (otherPlacements != nullptr) otherPlacements->OnAdFailedToLoad(placement, message);
        return;
    }
    // With a limit of 3, failures one to three each ask again and the fourth finds the count at 3
    // and stops.
    if (tryLoadAdInterstitialTime >= kMaximumLoadRetries) {
        Log("Interstitial load failed (" + message + "); retries stop until the next match");
        return;
    }
    ++tryLoadAdInterstitialTime;
    Log("Interstitial load failed (" + message + "); retry " + std::to_string(tryLoadAdInterstitialTime));
    ads->Load(adInterstitialUnitId);
}

void InterstitialAds::OnShowFailure(const std::string& placement, const std::string& message) {
    if (placement != adInterstitialUnitId) {
        if (otherPlacements != nullptr) otherPlacements->OnShowFailure(placement, message);
        return;
    }
    Log("Interstitial show failed: " + message);
    ReplaceShownAd();
}

void InterstitialAds::OnShowComplete(const std::string& placement, AdShowCompletion completion) {
    if (placement != adInterstitialUnitId) {
        if (otherPlacements != nullptr) otherPlacements->OnShowComplete(placement, completion);
        return;
    }
    ReplaceShownAd();
}

void InterstitialAds::ReplaceShownAd() {
    adInterstitialIsLoaded = false;
    tryLoadAdInterstitialTime = 0;
    if (ads != nullptr) ads->Load(adInterstitialUnitId);
}

void InterstitialAds::ShowInterstitialAd() {
    if (!adInterstitialIsLoaded || ads == nullptr) {
        // Returning before the reset keeps the counter, so a due ad stays due: at threshold 3 with
        // no ad loaded, the counter stays at 3 and the next occasion raises it to 4 and tries
        // again.
        LogAnalytics("AD_INTERSTITIAL_NOT_READY");
        return;
    }
    // The reset sits here and not in CountAdOccasion, so a direct call also restarts the pacing.
    values.setShowAdsCounter(0);
    ads->Show(adInterstitialUnitId);
    LogAnalytics("AD_INTERSTITIAL");
}

void InterstitialAds::CountAdOccasion() {
    const std::int32_t counter = values.getShowAdsCounter() + 1;
    values.setShowAdsCounter(counter);
    if (counter >= values.getShowFullAdsAfterCount()) ShowInterstitialAd();
}

void InterstitialAds::LogAnalytics(std::string_view event) const {
    if (analytics != nullptr) analytics->LogEvent(event);
}

}  // namespace sf
