// Our own ads provider: placements are configured here, "showing" one asks the
// presenter for a few seconds of full-screen panel (or, for a banner, for its
// strip until hidden), and the settings (fill
// rate drawn from a seeded random source, forced load and show failures) make
// the game's retry and pacing rules visible without an ad network.
// Loads answer through the main-thread queue; show outcomes come from the presenter.
#pragma once

#include <memory>
#include <random>
#include <set>
#include <string>

#include "platform/ads/Ads.h"
#include "platform/ads/LocalAdsSettings.h"
#include "platform/http/HttpClient.h"

namespace sf {

class LocalAds : public Ads {
public:
    LocalAds(AdPresenter& presenter, PostToMainThread postToMainThread, LocalAdsSettings settings = {});

    void Initialize(const std::string& gameId, bool isTestMode, AdsListener* listener) override;
    void ClearListener(const AdsListener* oldListener) override {
        if (listener == oldListener) listener = nullptr;
    }
    bool IsInitialized() const override { return isInitialized; }
    void Load(const std::string& placement) override;
    bool IsLoaded(const std::string& placement) const override;
    void Show(const std::string& placement) override;
    void ShowBanner(const std::string& placement) override;
    void HideBanner() override;
    std::string ShownBanner() const override { return shownBanner; }

    void SetFillRate(double rate);
    // The next `count` loads (of any placement) fail, whatever the fill rate.
    void FailNextLoads(int count) { failingLoads = count; }
    void FailNextShows(int count) { failingShows = count; }

private:
    // Why a load of the placement finds no ad now, or empty when it finds one.
    std::string DrawLoadFailure(const std::string& placement, AdKind expected);
    void ReportLoad(const std::string& placement, const std::string& failure, bool isKept);

    AdPresenter& presenter;
    const PostToMainThread postToMainThread;
    LocalAdsSettings settings;
    std::mt19937 random;
    AdsListener* listener = nullptr;
    bool isInitialized = false;
    bool isShowing = false;
    int failingLoads = 0;
    int failingShows = 0;
    std::set<std::string> loaded;
    std::string shownBanner;
    std::shared_ptr<int> lifetime = std::make_shared<int>(0);
};

}  // namespace sf
