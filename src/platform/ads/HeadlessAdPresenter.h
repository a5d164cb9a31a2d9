// An AdPresenter with no screen: the ad "plays" on a clock the owner steps, ends
// by itself after its seconds (watched to the end) or earlier when skipped; the
// banner is a remembered placement. For tests and the headless game.
#pragma once

#include <optional>

#include "platform/ads/Ads.h"

namespace sf {

class HeadlessAdPresenter : public AdPresenter {
public:
    void ShowAd(const std::string& placement, AdKind kind, double seconds,
                std::function<void(bool watchedToEnd)> onFinished) override;
    void ShowBanner(const std::string& placement) override { bannerPlacement = placement; }
    void HideBanner() override { bannerPlacement.clear(); }

    // Moves the ad's clock on; finishes the ad when its time is up.
    void Advance(double seconds);
    // The player closes the ad before its end.
    void Skip();
    bool IsShowing() const { return showing.has_value(); }
    std::string ShowingPlacement() const { return showing ? showing->placement : std::string(); }
    std::optional<AdKind> ShowingKind() const;
    // The banner on screen, or empty.
    const std::string& BannerPlacement() const { return bannerPlacement; }

private:
    struct Showing {
        std::string placement;
        AdKind kind;
        double remainingSeconds;
        std::function<void(bool)> onFinished;
    };
    void Finish(bool watchedToEnd);

    std::optional<Showing> showing;
    std::string bannerPlacement;
};

}  // namespace sf
