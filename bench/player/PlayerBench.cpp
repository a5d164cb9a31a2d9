// One engine frame (fixed step, input, movement sweeps, weapon motions) with 10
// first-person players walking in circles through a walled map, against the
// same frame with the 10 players standing still and against an empty engine
// frame, all measured in the same run; the ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "combat/CatalogueCombatProfile.h"
#include "combat/FPSPlayerOfflineController.h"
#include "combat/FirstPersonProfile.h"
#include "combat/WeaponBehaviour.h"
#include "platform/character/CharacterController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Services.h"
#include "platform/input/ScriptedPlayerInput.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsScene.h"
#include "session/ItemCatalogue.h"
#include "support/BenchmarkTimes.h"

namespace sf {
namespace {

constexpr int kPlayers = 10;
constexpr float kFrame = 0.02f;

// Gives fixed answers, so the players' set-up needs no saved data. The slot is used directly as an
// index and must lie within kDefaultItemIds.
struct BenchProfile : FirstPersonProfile {
    std::int32_t ItemIdInUse(std::int32_t slot, bool) const override {
        return PlayerLoadout::kDefaultItemIds[slot];
    }
    bool CheckItemHave(std::int32_t) const override { return true; }
    bool CheckItemExistedInDb(std::int32_t) const override { return true; }
    std::int32_t LevelSpeed() const override { return 100; }
};

// Ten players on a 60 x 60 floor with a ring of walls and a few crates.
struct Arena {
    // Building the arena is all set-up: items and weapon templates first, then floor, walls and
    // crates, then the players, and last a short warm-up.
    explicit Arena(bool isMoving) {
        for (const std::int32_t id : PlayerLoadout::kDefaultItemIds) {
            Item item;
            item.Id = id;
            item.Level = 1;
            item.FireRate = 300;
            item.BulletNumber = 30;
            item.Capacity = 90;
            catalogue.Add(item);
            char path[48];
            // Pads the id to four digits, so 7 would end in 0007. The 23 characters of fixed text,
            // at most 11 for an int and the terminator fit in the 48 bytes.
            std::snprintf(path, sizeof path, "Weapons/weapon_offline_%04d", static_cast<int>(id));
            // Captures id by value, because the registered factory outlives this pass of the loop.
            engine.templates().Register(path, [id](Engine& owner) {
                GameObject& weapon = owner.CreateGameObject("Weapon");
                // Integer division picks the last argument from the id's hundreds: 1103 gives 11
                // and so 1, 1205 gives 2, and 1301 falls through to 4.
                weapon.AddComponent<WeaponBehaviour>(id, id / 100 == 11 ? 1 : id / 100 == 12 ? 2 : 4);
                return &weapon;
            });
        }
        AddBox({0, -0.5f, 0}, {30, 0.5f, 30});
        // Even i puts a wall at x = 12 or -12, odd i at z = 12 or -12. Each is 24 long and 3 high,
        // so the four meet at the corners and close off a square.
        for (int i = 0; i < 4; ++i) {
            const float side = i < 2 ? 1.0f : -1.0f;
            AddBox(i % 2 == 0 ? Vector3{side * 12, 1.5f, 0} : Vector3{0, 1.5f, side * 12},
                   i % 2 == 0 ? Vector3{0.1f, 1.5f, 12} : Vector3{12, 1.5f, 0.1f});
        }
        // A row of eight crates at z = 4, centred from x = -8 to 6, each 0.8 wide and 0.3 high
        // with gaps of 1.2.
        for (int i = 0; i < 8; ++i) AddBox({-8.0f + 2.0f * i, 0.15f, 4}, {0.4f, 0.15f, 0.4f});
        for (int i = 0; i < kPlayers; ++i) {
            GameObject& body = engine.CreateGameObject("Player" + std::to_string(i));
            // The players start in a line from x = -9 to 9, two units apart and just above the
            // floor, inside the walls.
            body.transform().SetPosition({-9.0f + 2.0f * i, 0.05f, -3.0f});
            body.AddComponent<CharacterController>();
            auto* player = body.AddComponent<FPSPlayerOfflineController>();
            player->SetHpMax(100);
            // Held by unique_ptr so that the raw pointer given to the player stays valid when the
            // vector grows and moves its elements.
            inputs.push_back(std::make_unique<ScriptedPlayerInput>());
            player->input = inputs.back().get();
            if (isMoving) inputs.back()->SetMove({0.3f, 1});
        }
        // Ten frames before any timing, so start-up work in the first frames stays out of the
        // figures. Moving players already walk here, but do not turn yet.
        engine.RunFor(0.2f, kFrame);
    }
    void AddBox(Vector3 center, Vector3 halfExtents) {
        GameObject& box = engine.CreateGameObject("Box");
        box.SetLayer(kGroundLayer);
        box.transform().SetPosition(center);
        box.AddComponent<Collider>(CollisionShape::Box(halfExtents));
    }
    // Players turn a little every frame, so they walk circles into walls and crates.
    void Frame(bool isMoving) {
        if (isMoving) {
            for (auto& input : inputs) input->Look({3, 0});
        }
        engine.StepFrame(kFrame);
    }

    // Declaration order matters: the catalogue exists before the profile built on it, both
    // services are set before the engine is constructed, and the engine is destroyed before they
    // are.
    ItemCatalogue catalogue;
    CatalogueCombatProfile combatProfile{catalogue};
    BenchProfile profile;
    ScopedService<CombatProfile> combatService{&combatProfile};
    ScopedService<FirstPersonProfile> profileService{&profile};
    Engine engine;
    std::vector<std::unique_ptr<ScriptedPlayerInput>> inputs;
};

void EmptyFrame(benchmark::State& state) {
    Engine engine;
    // Called for its effect on the engine, before the loop, so that any first-use cost is not
    // timed.
    PhysicsScene::Of(engine);
    for (auto _ : state) engine.StepFrame(kFrame);
}

// The arena lives through the whole loop, so each frame carries on from the last one's positions.
// The same flag must reach both the constructor and Frame: the first sets the walk, the second the
// turning.
void RunPlayers(benchmark::State& state, bool isMoving) {
    Arena arena(isMoving);
    for (auto _ : state) arena.Frame(isMoving);
}

void FrameOf10StandingPlayers(benchmark::State& state) { RunPlayers(state, false); }
void FrameOf10MovingPlayers(benchmark::State& state) { RunPlayers(state, true); }

BENCHMARK(EmptyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(FrameOf10StandingPlayers)->Unit(benchmark::kMicrosecond);
BENCHMARK(FrameOf10MovingPlayers)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sf

int main(int argc, char** argv) {
    const auto times = sf::RunBenchmarks(argc, argv);
    if (!times) return 1;
    const double empty = times->Of("EmptyFrame");
    const double standing = times->Of("FrameOf10StandingPlayers");
    const double moving = times->Of("FrameOf10MovingPlayers");
    // Needs all three times above zero, which also keeps the divisions by standing and empty
    // valid.
    if (empty > 0 && standing > 0 && moving > 0) {
        std::printf(
            "frame of 10 moving players: %.1f us (%.1f us a player); %.1fx the standing players' frame "
            "(%.1f us), %.0fx the empty frame (%.2f us)\n",
            moving, moving / 10, moving / standing, standing, moving / empty, empty);
    }
    return 0;
}
