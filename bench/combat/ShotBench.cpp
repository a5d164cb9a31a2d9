// One rifle shot resolved in a map of 2,000 static colliders with a target body
// (aim ray, spread, bullet launch, shot ray, damage and its messages), against
// the bare shot ray in the same scene, measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "combat/CatalogueCombatProfile.h"
#include "combat/CombatMatch.h"
#include "combat/FPSPlayerController.h"
#include "combat/FirearmBehaviour.h"
#include "combat/InProcessCombatNetwork.h"
#include "combat/ShotEffects.h"
#include "combat/TPSPlayerController.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Services.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsScene.h"
#include "support/BenchmarkTimes.h"

namespace sf {
namespace {

// Both benchmarks build their own ShotScene, which fills an engine with boxes, a target and a
// shooter and registers the network, match and profile as services for the combat code.
// BareShotRay casts one ray down the line of fire per pass. RifleShot has the gun fire down that
// line, resetting its cooldown and magazine first, and counts the messages each shot leaves in the
// in-process network. main runs both and prints the shot's time as a multiple of the ray's.
constexpr int kStaticColliders = 2'000;
constexpr std::int32_t kRifle = 1101;

// A match controller that counts nothing; effects have no templates, as on a
// headless server, so the cost measured is the shot's own.
struct QuietMatch : CombatMatch {
    explicit QuietMatch(Engine& engine) : effects(engine) {}
    // The same id that ShotScene gives the shooter; the target has 2001.
    std::int32_t GetPlayerId() const override { return 1001; }
    void ShowBloodSplatterEffect(bool, std::int32_t) override {}
    void ShowPanelKilled(std::int32_t, Vector3, Vector3) override {}
    void PlaySoundEnemyDie(Vector3, std::int32_t) override {}
    void RemoveEnemyDie(std::int32_t) override {}
    void ShowEnemyDieEff(Vector3, const std::string&) override {}
    void IncreateNumberEnemyKilled() override {}
    void IncreateNumberHeadShot() override {}
    void UpdateBulletLeft(std::int32_t, std::int32_t, std::int32_t) override {}
    ShotEffects& Effects() override { return effects; }
    ShotEffects effects;
};

struct ShotScene {
    ShotScene() {
        Item rifle;
        rifle.Id = kRifle;
        rifle.Level = 1;
        rifle.Damage = 40;
        rifle.Accuracy = 200;
        rifle.FireRate = 600;
        rifle.Capacity = 100;
        rifle.BulletNumber = 30;
        catalogue.Add(rifle);
        profile.userLevel = 10;

        // The fixed seed gives both benchmarks the same boxes, so their times differ by the work
        // done and not by the layout.
        std::mt19937 random(42);
        std::uniform_real_distribution<float> place(-100, 100), size(0.25f, 1.5f);
        for (int i = 0; i < kStaticColliders; ++i) {
            GameObject& box = engine.CreateGameObject("Box");
            box.SetTag("Brick");
            // Odd boxes go on layer 10 and even ones on layer 0, a thousand of each.
            box.SetLayer(i % 2 ? 10 : 0);
            Vector3 center{place(random), size(random), place(random)};
            // A centre at x = -1.5 moves to 2.5 and one at 1.5 to 5.5. With sizes of at most 1.5,
            // no box then reaches x = 0, where the shot travels.
            if (std::fabs(center.x) < 2) center.x += 4;  // keep the line of fire clear
            box.transform().SetPosition(center);
            box.AddComponent<Collider>(CollisionShape::Box({size(random), size(random), size(random)}));
        }
        GameObject& target = engine.CreateGameObject("Target");
        target.SetTag("Enemy");
        target.SetLayer(9);
        target.transform().SetPosition({0, 0, 20});
        body = target.AddComponent<TPSPlayerController>();
        // The capsule's centre is 0.8 above the target's origin, the height of the shooter, so a
        // level shot along z meets its middle.
        body->bodyCollider =
            target.AddComponent<Collider>(CollisionShape::Capsule(0.35f, 1.6f), Vector3{0, 0.8f, 0}, true);
        // At 40 damage a shot this lasts 25 million shots, so the target doesn't die during a run
        // and change what is timed.
        body->SetHpMax(1'000'000'000);
        body->SetPlayerId(2001);

        GameObject& shooterObject = engine.CreateGameObject("Shooter");
        shooterObject.transform().SetPosition({0, 0.8f, 0});
        shooter = shooterObject.AddComponent<FPSPlayerController>();
        shooter->SetPlayerId(1001);
        shooter->playerCamera = &shooterObject.transform();
        gun = shooterObject.AddComponent<GunController>(kRifle, 1);
        gun->firePos = &shooterObject.transform();
        gun->scriptPlayer = shooter;
        engine.RunFor(2.5f, 0.02f);  // past spawn protection, transforms synced
    }

    // Member order matters: the services come after the objects they point to, so they exist
    // before the constructor body adds components and are destroyed before those objects.
    Engine engine;
    InProcessCombatNetwork network;
    QuietMatch match{engine};
    ItemCatalogue catalogue;
    CatalogueCombatProfile profile{catalogue};
    ScopedService<CombatNetwork> networkService{&network};
    ScopedService<CombatMatch> matchService{&match};
    ScopedService<CombatProfile> profileService{&profile};
    TPSPlayerController* body = nullptr;
    FPSPlayerController* shooter = nullptr;
    GunController* gun = nullptr;
};

void BareShotRay(benchmark::State& state) {
    ShotScene scene;
    const PhysicsScene& physics = PhysicsScene::Of(scene.engine);
    for (auto _ : state) {
        // Same origin as the shooter, and a reach of 100 that goes well past the target at z = 20.
        auto hit = physics.Raycast({0, 0.8f, 0}, {0, 0, 1}, 100, kShotLayerMask, QueryTriggers::Collide);
        benchmark::DoNotOptimize(hit);
    }
}

void RifleShot(benchmark::State& state) {
    ShotScene scene;
    LogCapture quiet;  // the missing effect templates are reported once
    long sent = 0;
    long shots = 0;
    for (auto _ : state) {
        // Each pass starts with no wait left from the previous shot and a full magazine.
        scene.gun->timeToFire = 0;
        scene.gun->bulletLeft = 30;
        scene.gun->Fire();
        // Count before clearing; the clearing keeps the message list from growing over the run.
        sent += static_cast<long>(scene.network.sent().size());
        scene.network.ClearSent();
        // Pausing the timer has a cost of its own, so it is done once per 64 shots.
        if (++shots % 64 == 0) {
            // The flash timers of the shots run out in a frame, outside the measurement.
            state.PauseTiming();
            scene.engine.StepFrame(0.2f);
            state.ResumeTiming();
        }
    }
    state.counters["calls/shot"] = static_cast<double>(sent) / static_cast<double>(state.iterations());
    // A total for the whole run, not per shot; zero would mean that the shots did no damage.
    state.counters["target hp lost"] = static_cast<double>(scene.body->HpMax() - scene.body->Hp());
}

BENCHMARK(BareShotRay);
BENCHMARK(RifleShot);

}  // namespace
}  // namespace sf

int main(int argc, char** argv) {
    const auto times = sf::RunBenchmarks(argc, argv);
    if (!times) return 1;
    // A benchmark filter can leave one of the two out, and the ratio needs both.
    if (times->HasBoth("RifleShot", "BareShotRay")) {
        const double ray = times->Of("BareShotRay"), shot = times->Of("RifleShot");
        std::printf("rifle shot in a map of 2,000 colliders: %.0f ns; %.1fx the bare shot ray (%.0f ns)\n",
                    shot, shot / ray, ray);
    }
    return 0;
}
