// One engine frame with 10,000 active components (each with an Update) and
// 1,000 routines that resume every frame, against an empty frame measured in
// the same run. Goal: the loaded frame under 1 ms on one core.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "platform/engine/Engine.h"
#include "support/BenchmarkTimes.h"

namespace sf {
namespace {

constexpr int kComponents = 10'000;
constexpr int kRoutines = 1'000;
constexpr float kFrameSeconds = 1.0f / 60;

// Typical per-frame work of a small behaviour: read the frame time, move a bit.
class Spinner : public Component {
public:
    void Update() override { angle += 90.0f * engine().time().deltaTime; }
    float angle = 0;
};

class Ticker : public Component {
public:
    Routine Tick() {
        while (true) {
            ++ticks;
            co_await NextFrame();
        }
    }
    long ticks = 0;
};

void EmptyFrame(benchmark::State& state) {
    Engine engine;
    for (auto _ : state) engine.StepFrame(kFrameSeconds);
}

void LoadedFrame(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < kComponents; ++i) {
        engine.CreateGameObject("Spinner" + std::to_string(i)).AddComponent<Spinner>();
    }
    for (int i = 0; i < kRoutines; ++i) {
        auto* ticker = engine.CreateGameObject("Ticker" + std::to_string(i)).AddComponent<Ticker>();
        ticker->StartCoroutine(ticker->Tick());
    }
    engine.StepFrame(kFrameSeconds);  // Start runs once, outside the measurement
    for (auto _ : state) engine.StepFrame(kFrameSeconds);
    state.counters["routines"] = static_cast<double>(engine.routines().runningCount());
}

BENCHMARK(EmptyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadedFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sf

// Prints the usual table, then the frame against its baseline.
int main(int argc, char** argv) {
    const auto times = sf::RunBenchmarks(argc, argv);
    if (!times) return 1;
    if (times->HasBoth("LoadedFrame", "EmptyFrame")) {
        const double empty = times->Of("EmptyFrame"), loaded = times->Of("LoadedFrame");
        std::printf(
            "loaded frame (10,000 components, 1,000 routines): %.1f us, goal < 1000 us; %.0fx the empty "
            "frame (%.2f us)\n",
            loaded, loaded / empty, empty);
    }
    return 0;
}
