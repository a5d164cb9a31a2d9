// One run of the game: makes the data folder, opens the log file there (and
// the terminal log with --log), builds the engine with the game's scenes, loads
// scene 0 and runs the frame loop until it stops. Returns the process exit code.
#pragma once

#include <atomic>
#include <functional>

#include "app/application/AppOptions.h"
#include "platform/engine/Clock.h"
#include "platform/engine/FramePresenter.h"

namespace sf {

class Application {
public:
    static constexpr double kFastSpeedUp = 8;

    // A null clock means the steady system clock and real sleeps, or with --fast a
    // game clock that the frame loop's waits advance while sleeping an eighth of it,
    // so game time runs up to eight times faster than real time. Without --headless the presenter factory
    // opens the window (none: run headless).
    explicit Application(AppOptions options, const Clock* clock = nullptr,
                         std::function<void(double)> wait = {}, FramePresenterFactory openPresenter = {});

    int Run(const std::atomic<bool>* stopRequested = nullptr);

private:
    AppOptions options;
    SteadyClock steadyClock;
    ManualClock fastClock;
    const Clock* clock;
    std::function<void(double)> wait;
    FramePresenterFactory openPresenter;
};

}  // namespace sf
