// The game's real-time loop: steps the engine once per frame with the time that
// really passed, waits out the rest of each frame at the target frame rate, and
// stops on Quit(), after a limit of game time, when asked from outside (a
// signal), or, without a time limit, when the scene holds no objects at all
// (nothing could ever ask it to quit).
// The clock and the wait are injected, so tests run it without sleeping.
#pragma once

#include <atomic>
#include <functional>
#include <optional>

#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"

namespace sf {

enum class FrameLoopStop { Quit, TimeLimit, Signal, NothingToRun };

const char* FrameLoopStopName(FrameLoopStop reason);

class FrameLoop {
public:
    // `wait` blocks for about the given seconds (the real loop sleeps).
    FrameLoop(Engine& engine, const Clock& clock, std::function<void(double)> wait);

    // `seconds` limits the unscaled game time (frames' sum) the loop runs for;
    // the last frame is cut short so the run ends on the limit.
    FrameLoopStop Run(std::optional<double> seconds, const std::atomic<bool>* stopRequested = nullptr);

private:
    Engine& engine;
    const Clock& clock;
    std::function<void(double)> wait;
};

}  // namespace sf
