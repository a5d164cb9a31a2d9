// The home's two heavy moments: opening the armory (its eight lists built from the
// catalogue, one entry per item, with their markers) and a frame with 250 coins in
// flight. Goals: under 20 ms and under 1 ms. Baselines from the same run: one list
// entry instantiated, and a home frame with no coins.
#include <cstdio>
#include <filesystem>
#include <memory>

#include "../../tests/support/HubTestSecrets.h"
#include "home/HomeController.h"
#include "home/HomeScene.h"
#include "offline/OfflineComponentTypes.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/ObjectFileLoader.h"
#include "platform/content/PlatformComponentTypes.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "session/GameMaster.h"
#include "session/LevelInfoTable.h"
#include "support/BenchmarkTimes.h"

namespace sf {
namespace {

// A hub with the shipped catalogue and a home scene on a manual clock.
struct BenchHome {
    BenchHome() {
        RegisterPlatformComponentTypes(registry);
        RegisterHomeComponentTypes(registry);
        RegisterOfflineComponentTypes(registry);
        hub = std::make_unique<GameMaster>(
            store, GameMasterServices{"bench-device", test::HubTestSecrets(),
                                      [] { return std::int64_t{63900100800}; }, 1, &levels});
        GameMaster::LoadUserData();
        GameMaster::LoadItemInfo();
        GameMaster::LoadListUserItem();
        engine = std::make_unique<Engine>();
        loader = std::make_unique<ObjectFileLoader>(*engine, registry);
        engine->SetBuildList({HomeSceneDefinition()});
        Reload();
    }
    ~BenchHome() {
        loader.reset();
        engine.reset();
    }
    void Reload() {
        engine->LoadScene(0);
        for (int frame = 0; frame < 3; ++frame) engine->StepFrame(0.02f);
    }

    // The log stays quiet: the home without a cloud or ads says so every load.
    LogCapture quiet;
    MemoryPreferenceStore store;
    LevelInfoTable levels = LevelInfoTable::Load(std::filesystem::path(SQUADFALL_DATA_DIR) / "Level");
    ComponentRegistry registry;
    std::unique_ptr<GameMaster> hub;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<ObjectFileLoader> loader;
};

void BM_InstantiateOneEntry(benchmark::State& state) {
    BenchHome home;
    for (auto _ : state) {
        GameObject* entry =
            home.engine->Instantiate("UI/Home/ArmoryEntry", Vector3{}, Quaternion::Identity());
        state.PauseTiming();
        if (entry != nullptr) home.engine->Destroy(*entry);
        home.engine->StepFrame(0.0f);
        state.ResumeTiming();
    }
}

void BM_OpenArmory(benchmark::State& state) {
    BenchHome home;
    for (auto _ : state) {
        state.PauseTiming();
        home.Reload();  // a fresh page, whose lists are built at its first opening
        state.ResumeTiming();
        HomeController::staticScript->ShowArmoryUI();
    }
}

void BM_HomeFrame(benchmark::State& state) {
    BenchHome home;
    for (auto _ : state) home.engine->StepFrame(0.001f);
}

void BM_HomeFrameWith250Coins(benchmark::State& state) {
    BenchHome home;
    HomeController& controller = *HomeController::staticScript;
    const auto topUp = [&] {
        const auto missing = static_cast<std::int32_t>(250 - controller.flyingCoinCount());
        controller.ShowCoinFlyUpEff(missing);
        // One sprite is drawn per frame; short frames keep them in the air meanwhile.
        for (std::int32_t i = 0; i <= missing; ++i) home.engine->StepFrame(0.00001f);
    };
    topUp();
    for (auto _ : state) {
        if (controller.flyingCoinCount() < 245) {
            state.PauseTiming();
            topUp();
            state.ResumeTiming();
        }
        home.engine->StepFrame(0.001f);
    }
    state.counters["coins"] = static_cast<double>(controller.flyingCoinCount());
}

BENCHMARK(BM_InstantiateOneEntry);
BENCHMARK(BM_OpenArmory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HomeFrame);
BENCHMARK(BM_HomeFrameWith250Coins);

}  // namespace
}  // namespace sf

int main(int argc, char** argv) {
    const auto times = sf::RunBenchmarks(argc, argv);
    if (!times) return 1;
    if (times->HasBoth("BM_OpenArmory", "BM_InstantiateOneEntry")) {
        // The armory runs in milliseconds, the entry in nanoseconds.
        const double armoryMs = times->Of("BM_OpenArmory");
        std::printf("BM_OpenArmory            %10.3f ms (goal 20 ms), %.0fx one entry\n", armoryMs,
                    armoryMs * 1e6 / times->Of("BM_InstantiateOneEntry"));
    }
    if (times->HasBoth("BM_HomeFrameWith250Coins", "BM_HomeFrame")) {
        std::printf("BM_HomeFrameWith250Coins %10.3f ms (goal 1 ms), %.2fx a frame without coins\n",
                    times->Of("BM_HomeFrameWith250Coins") / 1e6,
                    times->Of("BM_HomeFrameWith250Coins") / times->Of("BM_HomeFrame"));
    }
    return 0;
}
