// Navigation meshes of synthetic maps 100 m and 300 m across (a floor, border
// walls, houses, crates, barrels, platforms with ramps; about one solid per 80 m²),
// baked cold (on the default workers and on one thread) and loaded from the
// cache (key, read, checksum, tile checks, Detour mesh), both as ratios to reading
// the cache file's bytes alone; and path queries per second between random
// walkable points. Cell size 0.2 m, the NavMeshSurface defaults.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <utility>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/device/AtomicFile.h"
#include "platform/navigation/DetourNavigation.h"
#include "platform/navigation/NavMeshBaker.h"
#include "platform/navigation/NavMeshCache.h"
#include "platform/navigation/NavMeshFile.h"
#include "platform/navigation/NavMeshKey.h"
#include "support/BenchmarkTimes.h"

namespace sf {
namespace {

namespace fs = std::filesystem;

constexpr int kMapSizes[] = {100, 300};

NavMeshGeometry BuildSyntheticMap(int size) {
    std::mt19937 random(static_cast<unsigned>(size));
    const float half = static_cast<float>(size) / 2;
    std::uniform_real_distribution<float> place(-half + 4, half - 4);
    std::uniform_real_distribution<float> unit(0, 1);
    NavMeshGeometry map;
    const auto box = [&map](Vector3 center, Vector3 size, float yaw = 0) {
        map.AddShape(CollisionShape::Box(size * 0.5f), center, Quaternion::Euler(0, yaw, 0));
    };
    box({0, -0.25f, 0}, {static_cast<float>(size), 0.5f, static_cast<float>(size)});
    for (int side = 0; side < 4; ++side) {
        const float at = side < 2 ? -half : half;
        if (side % 2 == 0) box({at, 2, 0}, {0.5f, 4, static_cast<float>(size)});
        else box({0, 2, at}, {static_cast<float>(size), 4, 0.5f});
    }
    const float area = static_cast<float>(size * size);
    for (int i = 0; i < static_cast<int>(area / 500); ++i) {  // houses
        box({place(random), 2, place(random)}, {6 + 6 * unit(random), 4, 6 + 6 * unit(random)}, 90 * unit(random));
    }
    for (int i = 0; i < static_cast<int>(area / 150); ++i) {  // crates, some stacked
        const float s = 0.8f + 0.7f * unit(random);
        const Vector3 at{place(random), s / 2, place(random)};
        box(at, {s, s, s}, 360 * unit(random));
        if (i % 4 == 0) box(at + Vector3{0, s, 0}, {s, s, s}, 360 * unit(random));
    }
    for (int i = 0; i < static_cast<int>(area / 400); ++i) {  // barrels
        map.AddShape(CollisionShape::Capsule(0.4f, 1.2f), {place(random), 0.6f, place(random)}, Quaternion::Identity());
    }
    for (int i = 0; i < static_cast<int>(area / 2000); ++i) {  // platforms with a ramp up
        const Vector3 at{place(random), 0, place(random)};
        box(at + Vector3{0, 1, 0}, {6, 2, 6});
        const Vector3 foot = at + Vector3{-3, 0, -11};
        map.AddTriangle(foot, foot + Vector3{6, 2, 8}, foot + Vector3{6, 0, 0});
        map.AddTriangle(foot, foot + Vector3{0, 2, 8}, foot + Vector3{6, 2, 8});
    }
    return map;
}

struct Fixture {
    NavMeshGeometry geometry;
    fs::path cacheFile;
};

fs::path& CacheFolder() {
    static fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "squadfall-navigation-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        return fs::path(pattern);
    }();
    return folder;
}

const Fixture& FixtureOf(int size) {
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    auto& fixture = fixtures[size];
    if (!fixture) {
        fixture = std::make_unique<Fixture>();
        fixture->geometry = BuildSyntheticMap(size);
        NavMeshCache cache(CacheFolder());
        const NavMeshBakeSettings settings;
        if (!cache.LoadOrBake(fixture->geometry, settings).mesh) std::abort();
        fixture->cacheFile = cache.FileFor(NavMeshKeyOf(fixture->geometry, settings));
    }
    return *fixture;
}

void ReadCacheFile(benchmark::State& state) {
    const Fixture& fixture = FixtureOf(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto file = ReadSmallFile(fixture.cacheFile, std::size_t{256} << 20);
        bytes = file ? file->size() : 0;
        benchmark::DoNotOptimize(file);
    }
    state.counters["file KiB"] = static_cast<double>(bytes) / 1024;
}

void Bake(benchmark::State& state, int workers) {
    const Fixture& fixture = FixtureOf(static_cast<int>(state.range(0)));
    int tiles = 0;
    for (auto _ : state) {
        const NavMeshBakeResult result = BakeNavMesh(fixture.geometry, NavMeshBakeSettings{}, workers);
        if (!result.mesh) {
            state.SkipWithError(result.error.c_str());
            return;
        }
        tiles = static_cast<int>(result.mesh->tiles.size());
    }
    state.counters["triangles"] = fixture.geometry.triangleCount();
    state.counters["tiles"] = tiles;
}
void BakeCold(benchmark::State& state) { Bake(state, 0); }
void BakeColdOneThread(benchmark::State& state) { Bake(state, 1); }

void LoadFromCache(benchmark::State& state) {
    const Fixture& fixture = FixtureOf(static_cast<int>(state.range(0)));
    NavMeshCache cache(CacheFolder());
    for (auto _ : state) {
        NavMeshLoad load = cache.LoadOrBake(fixture.geometry, NavMeshBakeSettings{});
        auto navigation = load.mesh ? DetourNavigation::Create(*load.mesh) : nullptr;
        if (!navigation || load.wasBaked) {
            state.SkipWithError("the cache was not used");
            return;
        }
        benchmark::DoNotOptimize(navigation);
    }
}

void PathQuery(benchmark::State& state) {
    const Fixture& fixture = FixtureOf(static_cast<int>(state.range(0)));
    NavMeshCache cache(CacheFolder());
    const auto navigation = DetourNavigation::Create(*cache.LoadOrBake(fixture.geometry, NavMeshBakeSettings{}).mesh);
    // Random walkable pairs, as zombies chasing a player from all over the map ask.
    std::mt19937 random(3);
    const float half = static_cast<float>(state.range(0)) / 2 - 4;
    std::uniform_real_distribution<float> place(-half, half);
    std::vector<Vector3> points;
    while (points.size() < 512) {
        if (const auto hit = navigation->SamplePosition({place(random), 0, place(random)}, 1)) points.push_back(hit->position);
    }
    std::size_t next = 0;
    long complete = 0, corners = 0;
    NavMeshPath path;
    for (auto _ : state) {
        const Vector3 from = points[next % points.size()], to = points[(next * 7 + 3) % points.size()];
        ++next;
        navigation->CalculatePath(from, to, path);
        complete += path.status == NavMeshPathStatus::PathComplete;
        corners += static_cast<long>(path.corners.size());
    }
    const auto count = static_cast<double>(state.iterations());
    state.counters["paths/s"] = benchmark::Counter(count, benchmark::Counter::kIsRate);
    state.counters["complete share"] = static_cast<double>(complete) / count;
    state.counters["corners"] = static_cast<double>(corners) / count;
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
    for (const int size : kMapSizes) benchmark->Arg(size);
}

BENCHMARK(ReadCacheFile)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BakeCold)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BakeColdOneThread)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(LoadFromCache)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(PathQuery)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sf

int main(int argc, char** argv) {
    const auto times = sf::RunBenchmarks(argc, argv);
    std::error_code ignored;
    std::filesystem::remove_all(sf::CacheFolder(), ignored);
    if (!times) return 1;
    for (const int size : sf::kMapSizes) {
        const std::string suffix = "/" + std::to_string(size);
        const double read = times->Of("ReadCacheFile" + suffix);
        if (read <= 0) continue;
        const std::pair<const char*, const char*> runs[] = {
            {"BakeCold", "/iterations:3"}, {"BakeColdOneThread", "/iterations:2"}, {"LoadFromCache", ""}};
        for (const auto& [name, iterations] : runs) {
            const double measured = times->Of(name + suffix + iterations);
            if (measured > 0)
                std::printf("%d m map, %s: %.1f ms, %.1fx reading the cache file (%.2f ms)\n", size, name, measured,
                            measured / read, read);
        }
        if (const double path = times->Of("PathQuery" + suffix); path > 0)
            std::printf("%d m map, path query: %.1f us (%.0f paths/s)\n", size, path, 1e6 / path);
    }
    return 0;
}
