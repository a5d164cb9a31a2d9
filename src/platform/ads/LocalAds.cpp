/*
 * Plays the part of an ad network from settings alone. Load draws a result and posts it to the
 * main-thread queue, and the posted task marks the placement as loaded. Show takes that mark away
 * and hands the ad to the presenter, whose callback ends the show and tells the listener. Banners
 * go through the same draw but are never marked as loaded.
 */
#include "platform/ads/LocalAds.h"

#include <algorithm>

#include "base/Log.h"

namespace sf {

// The parameter has been moved from by the time the generator is seeded, so the later initialisers
// read this->settings. That relies on the header declaring settings before random and the two
// counters.
LocalAds::LocalAds(AdPresenter& presenter, PostToMainThread postToMainThread, LocalAdsSettings settings)
    : presenter(presenter),
      postToMainThread(std::move(postToMainThread)),
      settings(std::move(settings)),
      random(this->settings.seed),
      failingLoads(std::max(0, this->settings.loadFailures)),
      failingShows(std::max(0, this->settings.showFailures)) {
    SetFillRate(this->settings.fillRate);
}

void LocalAds::SetFillRate(double rate) { settings.fillRate = std::clamp(rate, 0.0, 1.0); }

void LocalAds::Initialize(const std::string& gameId, bool isTestMode, AdsListener* newListener) {
    listener = newListener;
    const bool isValid = !gameId.empty();
    isInitialized = isValid;
    Log("Ads: initialise game " + gameId + (isTestMode ? " (test mode)" : ""));
    // The task may run after this object is destroyed. The weak pointer expires with the lifetime
    // member, so it is tested before any member is touched.
    const std::weak_ptr<int> alive = lifetime;
    postToMainThread([this, alive, isValid] {
        if (alive.expired() || !listener) return;
        if (isValid) {
            listener->OnInitializationComplete();
        } else {
            listener->OnInitializationFailed("No game id");
        }
    });
}

bool LocalAds::IsLoaded(const std::string& placement) const { return loaded.contains(placement); }

// Configuration errors are tested first, so they neither use up a forced failure nor advance the
// random sequence.
std::string LocalAds::DrawLoadFailure(const std::string& placement, AdKind expected) {
    const auto found = settings.placements.find(placement);
    const bool isBanner = expected == AdKind::Banner;
    if (!isInitialized) return "Ads are not initialised";
    if (found == settings.placements.end()) return "Unknown placement";
    // Only banner against non-banner is compared, so the Interstitial that Load passes lets
    // rewarded placements through too.
    if ((found->second == AdKind::Banner) != isBanner) {
        return isBanner ? "Not a banner placement" : "A banner placement is shown, not loaded";
    }
    if (failingLoads > 0) {
        --failingLoads;
        return "Load failure (forced)";
    }
    // The draw lies from 0 up to but not including 1, so a rate of 1 always fills and 0 never
    // does. At 0.3 a draw of 0.29 finds an ad and 0.3 does not.
    if (std::uniform_real_distribution<double>(0.0, 1.0)(random) >= settings.fillRate) return "No fill";
    return {};
}

void LocalAds::Load(const std::string& placement) {
    const std::string failure = DrawLoadFailure(placement, AdKind::Interstitial);
    if (!failure.empty()) LogWarning("Ads: load of " + placement + " failed: " + failure);
    ReportLoad(placement, failure, true);
}

void LocalAds::ReportLoad(const std::string& placement, const std::string& failure, bool isKept) {
    const std::weak_ptr<int> alive = lifetime;
    postToMainThread([this, alive, placement, failure, isKept] {
        if (alive.expired()) return;
        // Marked before the listener is told, so OnAdLoaded may call Show straight away. Until
        // this task runs, IsLoaded does not count the new load.
        if (failure.empty() && isKept) loaded.insert(placement);
        if (!listener) return;
        if (failure.empty()) {
            listener->OnAdLoaded(placement);
        } else {
            listener->OnAdFailedToLoad(placement, failure);
        }
    });
}

void LocalAds::ShowBanner(const std::string& placement) {
    // Asking again for the banner already up draws nothing and reports nothing.
    if (placement == shownBanner) return;
    const std::string failure = DrawLoadFailure(placement, AdKind::Banner);
    // On failure the banner shown before, if any, stays up.
    if (!failure.empty()) {
        LogWarning("Ads: banner " + placement + " failed: " + failure);
    } else {
        shownBanner = placement;
        presenter.ShowBanner(placement);
        Log("Ads: banner " + placement + " shown");
    }
    ReportLoad(placement, failure, false);
}

void LocalAds::HideBanner() {
    if (shownBanner.empty()) return;
    Log("Ads: banner " + shownBanner + " hidden");
    shownBanner.clear();
    presenter.HideBanner();
}

void LocalAds::Show(const std::string& placement) {
    std::string failure;
    if (!loaded.contains(placement)) {
        failure = "Ad not ready";
    } else if (isShowing) {
        // The placement stays loaded here, so it can be shown once the current ad ends.
        failure = "Another ad is showing";
    } else if (failingShows > 0) {
        --failingShows;
        loaded.erase(placement);  // a broken ad is gone; the game loads a new one
        failure = "Show failure (forced)";
    }
    if (!failure.empty()) {
        LogWarning("Ads: show of " + placement + " failed: " + failure);
        // Unlike load results, this is reported inside the call to Show.
        if (listener) listener->OnShowFailure(placement, failure);
        return;
    }
    // State changes before any outside call, because the presenter may finish the ad within ShowAd
    // and its callback tests isShowing.
    loaded.erase(placement);
    isShowing = true;
    // The lookup cannot miss: only configured placements pass DrawLoadFailure and enter the loaded
    // set.
    const AdKind kind = settings.placements.at(placement);
    if (listener) listener->OnShowStart(placement);
    const double seconds = kind == AdKind::Rewarded ? settings.rewardedSeconds : settings.interstitialSeconds;
    const std::weak_ptr<int> alive = lifetime;
    presenter.ShowAd(placement, kind, seconds, [this, alive, placement](bool watchedToEnd) {
        if (alive.expired() || !isShowing) return;
        // Cleared before the listener hears, so OnShowComplete may show another loaded ad.
        isShowing = false;
        if (listener) {
            listener->OnShowComplete(placement,
                                     watchedToEnd ? AdShowCompletion::Completed : AdShowCompletion::Skipped);
        }
    });
}

}  // namespace sf
