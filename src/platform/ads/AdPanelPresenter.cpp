#include "platform/ads/AdPanelPresenter.h"

#include <cmath>

#include "base/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"

namespace sf {
namespace {

constexpr std::string_view kPanelName = "PanelAd";
constexpr std::string_view kBannerName = "PanelBannerAd";
constexpr float kBannerHeight = 100;

// The running ad: counts down, then reports once and removes the panel.
class AdPanel : public Component {
public:
    AdPanel(double seconds, std::function<void(bool)> onFinished, Label* countdown)
        : remainingSeconds(seconds), onFinished(std::move(onFinished)), countdown(countdown) {}

    void Update() override {
        if (isFinished) return;
        // Unscaled time lets the ad run out even while the game is paused with a time scale of 0.
        remainingSeconds -= engine().time().unscaledDeltaTime;
        if (remainingSeconds <= 0) {
            Finish(true);
            return;
        }
        ShowRemaining();
    }
    // Closed by an outside hand (an engine shut down mid-ad): the ad counts as skipped.
    void OnDestroy() override {
        if (!isFinished) Report(false);
    }

    void ShowRemaining() const {
        // Rounded up, so 4.2 shows as 5 and the last fraction of a second as 1, not 0.
        countdown->SetText(std::to_string(static_cast<int>(std::ceil(remainingSeconds))));
    }
    void Finish(bool watchedToEnd) {
        if (isFinished) return;
        Report(watchedToEnd);
        Destroy(gameObject());
    }

private:
    // The flag is set and the callback emptied before the call, so whatever the callback sets off,
    // even destroying this panel, cannot report a second time.
    void Report(bool watchedToEnd) {
        isFinished = true;
        if (onFinished) std::exchange(onFinished, nullptr)(watchedToEnd);
    }

    double remainingSeconds;
    std::function<void(bool)> onFinished;
    Label* countdown;
    bool isFinished = false;
};

GameObject& AddWidget(Engine& engine, GameObject& parent, std::string name, Vector2 anchorMin,
                      Vector2 anchorMax, Vector2 position, Vector2 size) {
    GameObject& object = engine.CreateGameObject(std::move(name));
    object.transform().SetParent(&parent.transform());
    auto* rect = object.AddComponent<RectTransform>();
    rect->SetAnchors(anchorMin, anchorMax);
    rect->SetAnchoredPosition(position);
    rect->SetSizeDelta(size);
    return object;
}

}  // namespace

AdPanelPresenter::AdPanelPresenter(Engine& engine) : engine(engine) {}

// A panel that is still found by name but already marked destroyed does not block the next ad.
bool AdPanelPresenter::IsShowing() const {
    const GameObject* panel = engine.Find(kPanelName);
    return panel != nullptr && !panel->isDestroyed();
}

void AdPanelPresenter::ShowAd(const std::string& placement, AdKind kind, double seconds,
                              std::function<void(bool watchedToEnd)> onFinished) {
    // A refused request is answered with false before ShowAd returns, so the caller is not left
    // waiting.
    if (IsShowing()) {
        LogWarning("Ad panel: " + placement + " asked while another ad is showing; skipped");
        onFinished(false);
        return;
    }
    GameObject& root = engine.CreateGameObject(std::string(kPanelName));
    // A scene change during the ad must not remove the panel before it has run out.
    engine.DontDestroyOnLoad(root);
    root.AddComponent<Canvas>();
    root.AddComponent<RectTransform>();

    // The backdrop covers the whole screen and takes every press meant for the game.
    GameObject& backdrop = AddWidget(engine, root, "imgAdBackdrop", {0, 0}, {1, 1}, {}, {});
    auto* image = backdrop.AddComponent<Image>();
    image->color = Color{0, 0, 0, 0.92f};
    image->sprite = placement;

    GameObject& title =
        AddWidget(engine, backdrop, "txtAdTitle", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {800, 80});
    title.AddComponent<Label>(kind == AdKind::Rewarded ? "Rewarded video" : "Advertisement")->fontSize = 48;
    GameObject& countdownObject =
        AddWidget(engine, backdrop, "txtAdCountdown", {1, 1}, {1, 1}, {-140, -50}, {80, 60});
    auto* countdown = countdownObject.AddComponent<Label>();

    auto* panel = root.AddComponent<AdPanel>(seconds, std::move(onFinished), countdown);
    // Fills the label at once instead of leaving it empty until the first Update.
    panel->ShowRemaining();
    GameObject& close = AddWidget(engine, backdrop, "btnCloseAd", {1, 1}, {1, 1}, {-50, -50}, {70, 70});
    close.AddComponent<Image>()->sprite = "ad_close";
    close.AddComponent<Label>("X");
    // The button holds a reference rather than a pointer, so a press after the panel is gone finds
    // null and does nothing.
    const ObjectRef<Component> panelRef = panel->ref();
    close.AddComponent<Button>()->onClick.AddListener([panelRef] {
        if (auto* running = static_cast<AdPanel*>(panelRef.Get())) running->Finish(false);
    });
}

void AdPanelPresenter::ShowBanner(const std::string& placement) {
    // Replaces a banner already up, so there are never two from this presenter.
    HideBanner();
    GameObject& root = engine.CreateGameObject(std::string(kBannerName));
    engine.DontDestroyOnLoad(root);
    root.AddComponent<Canvas>();
    root.AddComponent<RectTransform>();
    // Anchored along the bottom edge across the full width. Raising it by half its height, 50 of
    // 100, rests its lower side on that edge when the pivot is in the middle.
    GameObject& strip =
        AddWidget(engine, root, "imgBannerAd", {0, 0}, {1, 0}, {0, kBannerHeight / 2}, {0, kBannerHeight});
    auto* image = strip.AddComponent<Image>();
    image->color = Color{0.1f, 0.1f, 0.1f, 0.95f};
    image->sprite = placement;
    strip.AddComponent<Label>("Advertisement")->fontSize = 28;
    banner = root.ref();
}

void AdPanelPresenter::HideBanner() {
    if (GameObject* shown = banner.Get(); shown != nullptr && !shown->isDestroyed()) engine.Destroy(*shown);
    banner.Reset();
}

}  // namespace sf
