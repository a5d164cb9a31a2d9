// The engine's frame time, read by game code through Engine::time().
// Scaled values follow the time scale (0 pauses them); unscaled and real values
// do not. Times are kept in double precision so long runs do not drift.
#pragma once

#include <cstdint>

namespace sf {

struct Time {
    float deltaTime = 0;           // scaled seconds of this frame (fixedDeltaTime inside FixedUpdate)
    float unscaledDeltaTime = 0;   // seconds of this frame before the time scale
    float fixedDeltaTime = 0.02f;  // scaled seconds of one fixed step
    float maximumDeltaTime = 1.0f / 3.0f;  // a slower frame counts as this long
    float timeScale = 1;
    double time = 0;                 // scaled seconds since start
    double unscaledTime = 0;         // unscaled seconds since start (sum of frame deltas)
    double realtimeSinceStartup = 0;  // wall-clock seconds since the engine was created
    double fixedTime = 0;            // scaled time of the last fixed step
    std::int64_t frameCount = 0;     // frames begun so far; 1 during the first frame
    bool isInFixedStep = false;
};

}  // namespace sf
