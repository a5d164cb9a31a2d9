// The ads service client: interstitial and rewarded placements, loaded and shown
// by placement id, and a banner placement shown and hidden, with every outcome
// reported to one listener on the main thread. A shown full-screen ad is used up;
// the next show needs a new load.
#pragma once

#include <functional>
#include <string>

namespace sf {

enum class AdKind { Interstitial, Rewarded, Banner };

enum class AdShowCompletion {
    Skipped,    // closed before the end: a rewarded ad pays nothing
    Completed,  // watched to the end
};

class AdsListener {
public:
    virtual ~AdsListener() = default;
    virtual void OnInitializationComplete() {}
    virtual void OnInitializationFailed(const std::string& message) { (void)message; }
    virtual void OnAdLoaded(const std::string& placement) { (void)placement; }
    virtual void OnAdFailedToLoad(const std::string& placement, const std::string& message) {
        (void)placement;
        (void)message;
    }
    virtual void OnShowStart(const std::string& placement) { (void)placement; }
    virtual void OnShowFailure(const std::string& placement, const std::string& message) {
        (void)placement;
        (void)message;
    }
    virtual void OnShowComplete(const std::string& placement, AdShowCompletion completion) {
        (void)placement;
        (void)completion;
    }
};

class Ads {
public:
    virtual ~Ads() = default;

    // The listener hears every outcome until it is replaced or cleared.
    virtual void Initialize(const std::string& gameId, bool isTestMode, AdsListener* listener) = 0;
    // A listener that dies before the service (a hub destroyed at account deletion)
    // clears itself, so answers still on their way go nowhere.
    virtual void ClearListener(const AdsListener* listener) = 0;
    virtual bool IsInitialized() const = 0;
    virtual void Load(const std::string& placement) = 0;
    virtual bool IsLoaded(const std::string& placement) const = 0;
    virtual void Show(const std::string& placement) = 0;

    // A banner is a strip along the bottom edge of the screen that stays until
    // hidden; it needs no load of its own. The listener hears OnAdLoaded(placement)
    // once it is up and OnAdFailedToLoad when it cannot be (ads not initialised, not
    // a banner placement, no fill). Showing another banner replaces the first.
    virtual void ShowBanner(const std::string& placement) = 0;
    virtual void HideBanner() = 0;
    // The banner placement on screen, or empty.
    virtual std::string ShownBanner() const = 0;
};

// What shows an ad to the player: the UI's full-screen ad panel, or a headless one.
// `onFinished(watchedToEnd)` is called once, on the main thread.
class AdPresenter {
public:
    virtual ~AdPresenter() = default;
    virtual void ShowAd(const std::string& placement, AdKind kind, double seconds,
                        std::function<void(bool watchedToEnd)> onFinished) = 0;
    // The banner strip, on screen until hidden; a second show replaces the first.
    virtual void ShowBanner(const std::string& placement) = 0;
    virtual void HideBanner() = 0;
};

}  // namespace sf
