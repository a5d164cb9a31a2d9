// One frame of "Map_Zombie_01" (baked mesh, physics, the scene's objects) with
// 50 zombies walking by root motion and steering toward a player who circles
// the map, as a ratio to the same frame without zombies: once on the zombies'
// own repath schedule (every 1, 3 or 5 s) and once with every zombie computing
// a new path in the frame. Goal: under 1 ms a frame more than the empty one.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "offline/MissionInfo.h"
#include "offline/OfflineRandom.h"
#include "offline/ZombieController.h"
#include "platform/animation/Animator.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/ObjectFileLoader.h"
#include "platform/content/PlatformComponentTypes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Services.h"
#include "platform/engine/Transform.h"
#include "platform/navigation/Navigation.h"
#include "support/BenchmarkTimes.h"

namespace sf {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kZombies = 50;

// The loaded map with its player and a chosen number of zombies. Both kinds of frame go through
// this class, so they differ only in the zombies.
class ZombieMap {
public:
    explicit ZombieMap(int zombieCount) {
        // Seeded before anything is loaded or spawned, so the random choices repeat from run to
        // run.
        OfflineRandom::Shared().Seed(17);
        RegisterPlatformComponentTypes(registry);
        loader = std::make_unique<ObjectFileLoader>(engine, registry);
        loader->LoadIntoScene("Maps/Map_Zombie_01");
        engine.StepFrame(kFrame);
        player = &engine.CreateGameObject("Player");
        const auto mission = LoadMissionInfo(engine.resources(), 101, true);
        // A missing mission gives no spawn points, and the loop below then places nobody; the
        // benchmarks notice that from zombieCount.
        const std::vector<Vector3> spawns =
            mission ? ParseSpawnPoints(mission->ListSpawPos) : std::vector<Vector3>{};
        Navigation* navigation = Services::Has<Navigation>() ? Services::Get<Navigation>() : nullptr;
        for (int i = 0; i < zombieCount && navigation && !spawns.empty(); ++i) {
            // Spread around the mission's spawn points, snapped onto the mesh.
            const Vector3 base = spawns[static_cast<std::size_t>(i) % spawns.size()];
            // Zombies that share a spawn point stand 1.5 m from it in different directions, since
            // each index turns by 2.4 rad, about 137 degrees. Zombie 1 is offset by about (-1.1,
            // 0, 1.0).
            const float angle = static_cast<float>(i) * 2.4f;
            const auto at =
                navigation->SamplePosition(base + Vector3{std::cos(angle), 0, std::sin(angle)} * 1.5f, 2);
            GameObject* object = nullptr;
            // Awake is held back until the block ends, so the animator already has its controller
            // and root motion when the components start.
            engine.BuildHoldingAwake([&] {
                object = &engine.CreateGameObject("zombie");
                auto* animator = object->AddComponent<Animator>();
                animator->controller = "Animation/Zombie";
                animator->applyRootMotion = true;
                zombies.push_back(object->AddComponent<ZombieController>());
            });
            // Falls back to the raw spawn point if there is no mesh within reach of the offset
            // position.
            object->transform().SetPosition(at ? at->position : base);
            zombies.back()->SetParams(100, 10);
            zombies.back()->SetPlayerTransform(&player->transform());
        }
        MovePlayer();
        // Four seconds of frames, so that timing starts with zombies already walking.
        engine.RunFor(4, kFrame);  // past the stand-up clips
    }

    void Frame(bool repathAll) {
        MovePlayer();
        if (repathAll) {
            // Clearing the timer before the step makes every zombie's repath due in this frame,
            // instead of on its own schedule.
            for (ZombieController* zombie : zombies) zombie->timeUpdateTarget = 0;
        }
        engine.StepFrame(kFrame);
    }

    std::size_t zombieCount() const { return zombies.size(); }

private:
    void MovePlayer() {
        // 0.004 rad on a 30 m circle is 0.12 m a frame, or 7.2 m/s at 60 frames a second, so the
        // zombies' target keeps moving.
        playerAngle += 0.004f;
        player->transform().SetPosition({30 * std::cos(playerAngle), 0, 30 * std::sin(playerAngle)});
    }

    // Declared first, so it is destroyed last: the loader refers to the engine, and the zombie
    // pointers belong to objects the engine created.
    Engine engine;
    ComponentRegistry registry;
    std::unique_ptr<ObjectFileLoader> loader;
    GameObject* player = nullptr;
    std::vector<ZombieController*> zombies;
    float playerAngle = 0;
};

void BM_EmptyFrame(benchmark::State& state) {
    // Same map, player and warm-up with no zombies, so subtracting this frame leaves the cost of
    // the zombies alone.
    ZombieMap map(0);
    for (auto _ : state) map.Frame(false);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_FiftyZombiesFrame(benchmark::State& state) {
    ZombieMap map(kZombies);
    // No return is needed: after SkipWithError the benchmark loop below does not run.
    if (map.zombieCount() != kZombies) state.SkipWithError("zombies could not be placed");
    for (auto _ : state) map.Frame(false);
}
BENCHMARK(BM_FiftyZombiesFrame)->Unit(benchmark::kMicrosecond);

void BM_FiftyZombiesAllRepathingFrame(benchmark::State& state) {
    ZombieMap map(kZombies);
    if (map.zombieCount() != kZombies) state.SkipWithError("zombies could not be placed");
    for (auto _ : state) map.Frame(true);
}
BENCHMARK(BM_FiftyZombiesAllRepathingFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sf

int main(int argc, char** argv) {
    const auto times = sf::RunBenchmarks(argc, argv);
    if (!times) return 1;
    const double empty = times->Of("BM_EmptyFrame");
    for (const char* name : {"BM_FiftyZombiesFrame", "BM_FiftyZombiesAllRepathingFrame"}) {
        // Either benchmark may have been filtered out; without both there is nothing to compare.
        if (!times->HasBoth(name, "BM_EmptyFrame")) continue;
        const double measured = times->Of(name);
        std::printf("%s: %.1f us, %.2fx the empty frame (%.1f us); %.1f us above it\n", name, measured,
                    measured / empty, empty, measured - empty);
    }
    return 0;
}
