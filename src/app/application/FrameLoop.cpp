/*
 * Each pass checks the stop flag, steps the engine by the time since the previous pass, tests the
 * other reasons to stop and then waits. The wait comes last, so a run that is over returns without
 * sleeping.
 */
#include "app/application/FrameLoop.h"

#include <algorithm>

namespace sf {
namespace {

// Steps are passed as float, so their sum can end a hair below the limit; without this slack the
// loop would go on with tiny frames.
constexpr double kTimeTolerance = 1e-6;

}  // namespace

const char* FrameLoopStopName(FrameLoopStop reason) {
    switch (reason) {
        case FrameLoopStop::Quit:
            return "quit";
        case FrameLoopStop::TimeLimit:
            return "time limit";
        case FrameLoopStop::Signal:
            return "stop signal";
        case FrameLoopStop::NothingToRun:
            return "nothing to run";
    }
    return "unknown";
}

FrameLoop::FrameLoop(Engine& engine, const Clock& clock, std::function<void(double)> wait)
    : engine(engine), clock(clock), wait(std::move(wait)) {}

FrameLoopStop FrameLoop::Run(std::optional<double> seconds, const std::atomic<bool>* stopRequested) {
    double last = clock.Seconds();
    while (true) {
        if (stopRequested && stopRequested->load()) return FrameLoopStop::Signal;
        const double frameStart = clock.Seconds();
        double delta = std::max(0.0, frameStart - last);
        last = frameStart;
        // With a limit of 10 s and 9.99 s played, a 0.016 s delta is cut to 0.01 s.
        if (seconds) delta = std::min(delta, std::max(0.0, *seconds - engine.time().unscaledTime));
        engine.StepFrame(static_cast<float>(delta));

        if (engine.isQuitRequested()) return FrameLoopStop::Quit;
        if (seconds && engine.time().unscaledTime + kTimeTolerance >= *seconds)
            return FrameLoopStop::TimeLimit;
        if (!seconds && engine.objectCount() == 0) return FrameLoopStop::NothingToRun;

        const int frameRate = engine.targetFrameRate();
        if (frameRate > 0 && wait) {
            // At 60 frames per second, 5 ms of work leaves about 11.7 ms to wait; a frame that
            // overran does not wait.
            const double remaining = 1.0 / frameRate - (clock.Seconds() - frameStart);
            if (remaining > 0) wait(remaining);
        }
    }
}

}  // namespace sf
