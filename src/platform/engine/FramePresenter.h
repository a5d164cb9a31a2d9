// What shows the running game to a person: a window that draws each frame and
// feeds input to the engine. The application opens one unless --headless, runs
// the frame loop, then lets it finish (a screenshot, say). Failing to open is
// reported by the presenter itself and ends the run with a non-zero code.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

namespace sf {

class Engine;

class FramePresenter {
public:
    virtual ~FramePresenter() = default;
    // After the frame loop stops; false when the run's last duty failed.
    virtual bool Finish() = 0;
};

struct PresenterOptions {
    // Non-empty: the last frame is written there as a PNG.
    std::filesystem::path screenshotFile;
    // The mouse is a finger on the on-screen touch controls, not keyboard-and-mouse commands.
    bool isMouseTouch = false;
};

// Null when no window can be opened (the reason is already printed).
using FramePresenterFactory = std::function<std::unique_ptr<FramePresenter>(Engine&, const PresenterOptions&)>;

}  // namespace sf
