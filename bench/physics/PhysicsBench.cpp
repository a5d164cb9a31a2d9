// Shot rays against a map of 2,000 static colliders, against a one-collider
// baseline; and one fixed step with 10 moving players (body and head volumes)
// and 50 dynamic bodies on a floor (alone and inside that map), against an
// empty-world step. Both measured
// in the same run; the ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/physics/PhysicsWorld.h"
#include "support/BenchmarkTimes.h"

namespace sf {
namespace {

constexpr int kStaticColliders = 2'000;
constexpr int kPlayers = 10;
constexpr int kDynamicBodies = 50;
// 0.02 s a step is 50 steps a simulated second, so the 100 settling steps in RunStep cover 2 s.
constexpr float kStep = 0.02f;
constexpr float kMapHalfSize = 100.0f;

// Sets no body type, so these boxes keep the default of BodyDescription, while RunStep names
// Kinematic or Dynamic itself. Sizes are half extents: 0.5 gives a side of 1.
BodyId AddStatic(PhysicsWorld& world, Vector3 position, Vector3 halfExtents, int layer) {
    BodyDescription box;
    box.shape = CollisionShape::Box(halfExtents);
    box.position = position;
    box.layer = layer;
    box.tag = "Brick";
    return world.AddBody(box);
}

// Boxes of 0.5..3 units scattered over the map, on the shot layers and others.
void BuildMap(PhysicsWorld& world, int count, std::mt19937& random) {
    std::uniform_real_distribution<float> place(-kMapHalfSize, kMapHalfSize);
    std::uniform_real_distribution<float> size(0.25f, 1.5f);
    for (int i = 0; i < count; ++i) {
        // Out of every four boxes one goes on the default layer, one on the hit volume layer and
        // two on the ground layer: 500, 500 and 1,000 for a count of 2,000. A count of 1 gives a
        // single default-layer box.
        const int layer = i % 4 == 0 ? kDefaultLayer : (i % 4 == 1 ? kHitVolumeLayer : kGroundLayer);
        // The centre height is drawn apart from the half height, so boxes may float or sink:
        // centre 0.3 with half height 1.2 spans -0.9 to 1.5.
        AddStatic(world, {place(random), size(random), place(random)},
                  {size(random), size(random), size(random)}, layer);
    }
}

struct Ray {
    Vector3 origin, direction;
};

std::vector<Ray> MakeRays(std::mt19937& random, int count) {
    std::uniform_real_distribution<float> place(-kMapHalfSize, kMapHalfSize);
    std::uniform_real_distribution<float> turn(-1, 1);
    std::vector<Ray> rays;
    for (int i = 0; i < count; ++i) {
        // The vertical part is cut to a tenth, so most rays run nearly level through the map
        // instead of leaving it. The length is left as drawn, not normalised.
        Vector3 direction{turn(random), turn(random) * 0.1f, turn(random)};
        // A squared length under 1e-4 means a vector shorter than 0.01, too short to give a
        // reliable direction.
        if (direction.SqrMagnitude() < 1e-4f) direction = Vector3::Forward();
        rays.push_back({{place(random), 1.5f, place(random)}, direction});
    }
    return rays;
}

// One generator builds the map and then the rays, so the same count always repeats the same scene,
// but another collider count also yields other rays.
void RunRays(benchmark::State& state, int colliders) {
    std::mt19937 random(42);
    PhysicsWorld world;
    BuildMap(world, colliders, random);
    // Made before the timed loop, so drawing random numbers is not part of the cost of a cast.
    const std::vector<Ray> rays = MakeRays(random, 1024);
    std::size_t next = 0;
    long hits = 0;
    for (auto _ : state) {
        // Wraps round after 1,024 casts, so any number of iterations works on the same set.
        const Ray& ray = rays[next++ % rays.size()];
        const auto hit = world.Raycast(ray.origin, ray.direction, 100, {kShotLayerMask});
        hits += hit.has_value();
        benchmark::DoNotOptimize(hit);
    }
    // kIsRate makes the library divide the iteration count by the elapsed time.
    state.counters["rays/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // A share from 0 to 1. Read it beside the timing, since a cast that hits and one that misses
    // may cost different amounts.
    state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

void RaycastOneCollider(benchmark::State& state) { RunRays(state, 1); }
void RaycastMapOf2000(benchmark::State& state) { RunRays(state, kStaticColliders); }

void StepEmptyWorld(benchmark::State& state) {
    PhysicsWorld world;
    for (auto _ : state) world.Step(kStep);
}

void RunStep(benchmark::State& state, int staticColliders) {
    std::mt19937 random(7);
    PhysicsWorld world;
    // Centre -0.5 with half height 0.5 puts the top of the floor at y = 0, the level from which
    // the player heights are measured.
    AddStatic(world, {0, -0.5f, 0}, {kMapHalfSize, 0.5f, kMapHalfSize}, kGroundLayer);
    BuildMap(world, staticColliders, random);
    std::vector<BodyId> bodies, heads;
    for (int i = 0; i < kPlayers; ++i) {
        BodyDescription body;
        body.type = BodyType::Kinematic;
        body.shape = CollisionShape::Capsule(0.35f, 1.6f);
        body.position = {i * 3.0f, 0.8f, 0};
        body.layer = kHitVolumeLayer;
        body.tag = "Enemy";
        body.isTrigger = true;
        bodies.push_back(world.AddBody(body));
        // The copy keeps the kinematic type, layer and trigger flag; just shape, position and tag
        // change. bodies[i] and heads[i] must stay the same player, as the timed loop moves them
        // by one index.
        BodyDescription head = body;
        head.shape = CollisionShape::Sphere(0.2f);
        head.position = {i * 3.0f, 1.75f, 0};
        head.tag = "EnemyHead";
        heads.push_back(world.AddBody(head));
    }
    std::uniform_real_distribution<float> place(-10, 10);
    for (int i = 0; i < kDynamicBodies; ++i) {
        BodyDescription crate;
        crate.type = BodyType::Dynamic;
        crate.shape = i % 2 ? CollisionShape::Box({0.2f, 0.2f, 0.2f}) : CollisionShape::Sphere(0.1f);
        // Start heights run from 0.5 to 5 in steps of 0.5, so the drop is staggered: i = 7 is a
        // box at 4.0.
        crate.position = {place(random), 0.5f + (i % 10) * 0.5f, place(random)};
        world.AddBody(crate);
    }
    for (int i = 0; i < 100; ++i) world.Step(kStep);  // let the drop settle into contacts
    float phase = 0;
    for (auto _ : state) {
        // Players walk in circles, as the room's transform views would move them.
        phase += kStep;
        for (int i = 0; i < kPlayers; ++i) {
            // A circle of radius 1 round x = 3i, each player one radian ahead of the one before.
            // At 0.02 radians a step a lap takes about 314 steps.
            const Vector3 feet{i * 3.0f + std::cos(phase + i), 0, std::sin(phase + i)};
            // The offsets 0.8 and 1.75 repeat the start heights above and must change with them.
            // These pose updates are inside the timed loop, so they count towards the step.
            world.SetPose(bodies[i], feet + Vector3{0, 0.8f, 0}, Quaternion::Identity());
            world.SetPose(heads[i], feet + Vector3{0, 1.75f, 0}, Quaternion::Identity());
        }
        world.Step(kStep);
    }
}

BENCHMARK(RaycastOneCollider);
BENCHMARK(RaycastMapOf2000);
void StepPlayersAndBodies(benchmark::State& state) { RunStep(state, 0); }
void StepPlayersAndBodiesInMapOf2000(benchmark::State& state) { RunStep(state, kStaticColliders); }

// main prints the step figures as us without converting them, so this unit and that text must
// change together.
BENCHMARK(StepEmptyWorld)->Unit(benchmark::kMicrosecond);
BENCHMARK(StepPlayersAndBodies)->Unit(benchmark::kMicrosecond);
BENCHMARK(StepPlayersAndBodiesInMapOf2000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sf

int main(int argc, char** argv) {
    const auto times = sf::RunBenchmarks(argc, argv);
    if (!times) return 1;
    // A benchmark filter on the command line can leave out either run; the ratio is printed just
    // when both have a time.
    if (times->HasBoth("RaycastMapOf2000", "RaycastOneCollider")) {
        const double oneRay = times->Of("RaycastOneCollider"), mapRay = times->Of("RaycastMapOf2000");
        std::printf(
            "ray cast, 2,000 static colliders: %.0f ns (%.0f rays/s); %.1fx the one-collider ray (%.0f ns)\n",
            mapRay, 1e9 / mapRay, mapRay / oneRay, oneRay);
    }
    if (times->HasBoth("StepPlayersAndBodies", "StepEmptyWorld")) {
        const double emptyStep = times->Of("StepEmptyWorld"), loadedStep = times->Of("StepPlayersAndBodies");
        std::printf(
            "physics step, 10 players and 50 dynamic bodies: %.1f us; %.0fx the empty-world step (%.2f us)\n",
            loadedStep, loadedStep / emptyStep, emptyStep);
    }
    return 0;
}
