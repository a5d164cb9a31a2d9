/*
 * Holds at most one ad and ends it through Finish, whether Advance runs its time down, Skip cuts
 * it short or ShowAd gets no time to play.
 */
#include "platform/ads/HeadlessAdPresenter.h"

#include "base/Log.h"

namespace sf {

void HeadlessAdPresenter::ShowAd(const std::string& placement, AdKind kind, double seconds,
                                 std::function<void(bool watchedToEnd)> onFinished) {
    // The ad already playing goes on untouched; the new request is answered at once as not
    // watched.
    if (showing) {
        LogError("Ads: " + placement + " asked to show while " + showing->placement + " is showing");
        onFinished(false);
        return;
    }
    showing = Showing{placement, kind, seconds, std::move(onFinished)};
    // An ad of zero seconds finishes here, so its callback runs before ShowAd returns.
    if (seconds <= 0.0) Finish(true);
}

void HeadlessAdPresenter::Advance(double seconds) {
    if (!showing) return;
    showing->remainingSeconds -= seconds;
    if (showing->remainingSeconds <= 0.0) Finish(true);
}

void HeadlessAdPresenter::Skip() {
    if (showing) Finish(false);
}

std::optional<AdKind> HeadlessAdPresenter::ShowingKind() const {
    if (!showing) return std::nullopt;
    return showing->kind;
}

void HeadlessAdPresenter::Finish(bool watchedToEnd) {
    // Cleared before the call so the listener may show the next ad at once.
    auto onFinished = std::move(showing->onFinished);
    showing.reset();
    onFinished(watchedToEnd);
}

}  // namespace sf
