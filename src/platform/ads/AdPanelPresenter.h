// Shows ads as a full-screen panel of the UI: a canvas of its own ("PanelAd",
// kept across scene loads) that blocks the screen beneath, with the title
// "txtAdTitle", the seconds left "txtAdCountdown" and the close button
// "btnCloseAd". An ad ends by itself after its seconds (watched to the end) or
// when closed earlier (skipped, so a rewarded ad pays nothing). It counts down on
// unscaled time, so a paused game still plays the ad. The banner is a canvas of
// its own too ("PanelBannerAd", kept across scene loads): a strip along the bottom
// edge, "imgBannerAd", that takes presses only where it stands.
#pragma once

#include "platform/ads/Ads.h"
#include "platform/engine/Engine.h"

namespace sf {

class AdPanelPresenter : public AdPresenter {
public:
    explicit AdPanelPresenter(Engine& engine);

    // A second ad while one is showing is finished at once as skipped (never stacked).
    void ShowAd(const std::string& placement, AdKind kind, double seconds,
                std::function<void(bool watchedToEnd)> onFinished) override;
    bool IsShowing() const;
    void ShowBanner(const std::string& placement) override;
    void HideBanner() override;

private:
    Engine& engine;
    ObjectRef<GameObject> banner;
};

}  // namespace sf
