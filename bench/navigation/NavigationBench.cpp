// Navigation meshes baked cold (on the default workers and on one thread) and
// loaded from the cache (key, read, checksum, tile checks, Detour mesh), each as
// a ratio to reading the cache file's bytes alone, and path queries per second
// between random walkable points. Maps: synthetic ones 100 m and 300 m across at
// the 0.2 m default cell (a floor, border walls, houses, crates, barrels,
// platforms with ramps; about one solid per 80 m²) and every map of data/Maps
// as the object file loader builds it, with its own NavMeshSurface settings.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/content/ComponentRegistry.h"
#include "platform/content/ObjectFileLoader.h"
#include "platform/content/PlatformComponentTypes.h"
#include "platform/device/AtomicFile.h"
#include "platform/engine/Engine.h"
#include "platform/navigation/DetourNavigation.h"
#include "platform/navigation/NavMeshBaker.h"
#include "platform/navigation/NavMeshCache.h"
#include "platform/navigation/NavMeshKey.h"
#include "platform/navigation/NavMeshSurface.h"
#include "support/BenchmarkTimes.h"

namespace sf {
namespace {

namespace fs = std::filesystem;

// A fixed iteration count becomes part of the benchmark's name ("/iterations:3"). PrintRatios
// builds its lookup names from these same constants.
constexpr int kBakeIterations = 3;
constexpr int kOneThreadIterations = 2;

// What the benchmarks of one map share. They hold a plain pointer to it, so it has to keep its
// address and outlive the run; Prepare fills in cacheFile and across.
struct MapFixture {
    std::string name;
    NavMeshGeometry geometry;
    NavMeshBakeSettings settings;
    fs::path cacheFile;
    float across = 0;  // the larger side of the solids' footprint, metres
};

// The size is also the random seed, so each size gives the same map on every run. All draws come
// from one generator: adding or moving one changes everything placed after it.
NavMeshGeometry BuildSyntheticMap(int size) {
    std::mt19937 random(static_cast<unsigned>(size));
    const float half = static_cast<float>(size) / 2;
    // Centres stay at least 4 m inside the border walls.
    std::uniform_real_distribution<float> place(-half + 4, half - 4);
    std::uniform_real_distribution<float> unit(0, 1);
    NavMeshGeometry map;
    // Takes full side lengths and halves them, because CollisionShape::Box wants half extents.
    const auto box = [&map](Vector3 center, Vector3 size, float yaw = 0) {
        map.AddShape(CollisionShape::Box(size * 0.5f), center, Quaternion::Euler(0, yaw, 0));
    };
    // 0.5 m thick and centred at -0.25, so the floor's top is at y = 0, the level all the other
    // solids are placed from.
    box({0, -0.25f, 0}, {static_cast<float>(size), 0.5f, static_cast<float>(size)});
    // Even sides are walls across x and odd ones across z; the first two stand on the negative
    // edge and the last two on the positive one.
    for (int side = 0; side < 4; ++side) {
        const float at = side < 2 ? -half : half;
        if (side % 2 == 0)
            box({at, 2, 0}, {0.5f, 4, static_cast<float>(size)});
        else
            box({0, 2, at}, {static_cast<float>(size), 4, 0.5f});
    }
    // Counts scale with area. At 100 m the area is 10,000 m², giving 20 houses, 66 crates, 25
    // barrels and 5 platforms; at 300 m it is nine times as large, giving 180, 600, 225 and 45.
    const float area = static_cast<float>(size * size);
    for (int i = 0; i < static_cast<int>(area / 500); ++i) {  // houses
        box({place(random), 2, place(random)}, {6 + 6 * unit(random), 4, 6 + 6 * unit(random)},
            90 * unit(random));
    }
    for (int i = 0; i < static_cast<int>(area / 150); ++i) {  // crates, some stacked
        const float s = 0.8f + 0.7f * unit(random);
        const Vector3 at{place(random), s / 2, place(random)};
        box(at, {s, s, s}, 360 * unit(random));
        // Every fourth crate gets a second one of the same size. The lower centre is at s / 2, so
        // raising it by s rests the upper crate exactly on top.
        if (i % 4 == 0) box(at + Vector3{0, s, 0}, {s, s, s}, 360 * unit(random));
    }
    for (int i = 0; i < static_cast<int>(area / 400); ++i) {  // barrels
        map.AddShape(CollisionShape::Capsule(0.4f, 1.2f), {place(random), 0.6f, place(random)},
                     Quaternion::Identity());
    }
    for (int i = 0; i < static_cast<int>(area / 2000); ++i) {  // platforms with a ramp up
        const Vector3 at{place(random), 0, place(random)};
        box(at + Vector3{0, 1, 0}, {6, 2, 6});
        // The platform reaches from z = -3 to 3 around its centre, with its top at 2 m. The ramp
        // starts 11 m in front and climbs 2 m over 8 m, about 14 degrees, to meet the top edge at
        // z = -3.
        const Vector3 foot = at + Vector3{-3, 0, -11};
        // Both triangles are wound so that their normals point up; swapping two corners would turn
        // the ramp's surface face down.
        map.AddTriangle(foot, foot + Vector3{6, 2, 8}, foot + Vector3{6, 0, 0});
        map.AddTriangle(foot, foot + Vector3{0, 2, 8}, foot + Vector3{6, 2, 8});
    }
    return map;
}

// The solids and settings of a map file, as the game's loader builds the scene.
bool LoadMapFile(const std::string& mapId, MapFixture& fixture) {
    // The engine lives only for this call. Settings and geometry are copied into the fixture
    // before it goes, so nothing there refers back to the scene.
    Engine engine;
    ComponentRegistry registry;
    // The loader creates components through this registry, so the types must be in it before a map
    // is loaded.
    RegisterPlatformComponentTypes(registry);
    ObjectFileLoader loader(engine, registry);
    if (loader.LoadIntoScene("Maps/" + mapId).empty()) return false;
    const auto* surface = engine.FindObjectOfType<NavMeshSurface>();
    // A map without a surface has no bake settings of its own, so it counts as not loaded.
    if (!surface) return false;
    fixture.settings = surface->bakeSettings();
    fixture.geometry = CollectWalkableSolids(engine);
    return true;
}

fs::path& CacheFolder() {
    // Created on the first call and then shared by all benchmarks. The folder is new for each run,
    // so no mesh from an earlier run can be picked up. mkdtemp writes the final name into the
    // pattern in place, which is why the string is not const.
    static fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "squadfall-navigation-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        return fs::path(pattern);
    }();
    return folder;
}

// Bakes once into the bench's cache folder, so the cache benchmarks find the file.
bool Prepare(MapFixture& fixture) {
    float low[2] = {1e30f, 1e30f}, high[2] = {-1e30f, -1e30f};
    // Vertices are a flat x, y, z list. Only x and z are read here, since the footprint ignores
    // height.
    for (std::size_t i = 0; i + 2 < fixture.geometry.vertices.size(); i += 3) {
        low[0] = std::min(low[0], fixture.geometry.vertices[i]);
        high[0] = std::max(high[0], fixture.geometry.vertices[i]);
        low[1] = std::min(low[1], fixture.geometry.vertices[i + 2]);
        high[1] = std::max(high[1], fixture.geometry.vertices[i + 2]);
    }
    fixture.across = std::max(high[0] - low[0], high[1] - low[1]);
    NavMeshCache cache(CacheFolder(), 1000);
    // The first load finds an empty folder and so has to bake, which leaves behind the file the
    // later benchmarks read.
    const NavMeshLoad load = cache.LoadOrBake(fixture.geometry, fixture.settings);
    if (!load.mesh) {
        std::fprintf(stderr, "%s: %s\n", fixture.name.c_str(), load.error.c_str());
        return false;
    }
    // Uses the same key of geometry and settings as the cache itself, so ReadCacheFile reads the
    // very file that LoadFromCache loads.
    fixture.cacheFile = cache.FileFor(NavMeshKeyOf(fixture.geometry, fixture.settings));
    return true;
}

void ReadCacheFile(benchmark::State& state, const MapFixture* fixture) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        // The limit is 256 shifted left by 20 bits, or 256 MiB. This bare read is the baseline
        // that PrintRatios divides the other times by.
        const auto file = ReadSmallFile(fixture->cacheFile, std::size_t{256} << 20);
        bytes = file ? file->size() : 0;
        benchmark::DoNotOptimize(file);
    }
    state.counters["file KiB"] = static_cast<double>(bytes) / 1024;
}

// Calls the baker directly, past the cache, so each iteration does the whole work. RegisterMap
// passes 0 workers for the default number and 1 for a single thread.
void Bake(benchmark::State& state, const MapFixture* fixture, int workers) {
    int tiles = 0;
    for (auto _ : state) {
        const NavMeshBakeResult result = BakeNavMesh(fixture->geometry, fixture->settings, workers);
        if (!result.mesh) {
            state.SkipWithError(result.error.c_str());
            return;
        }
        tiles = static_cast<int>(result.mesh->tiles.size());
    }
    state.counters["triangles"] = fixture->geometry.triangleCount();
    state.counters["tiles"] = tiles;
    state.counters["m across"] = fixture->across;
}

void LoadFromCache(benchmark::State& state, const MapFixture* fixture) {
    NavMeshCache cache(CacheFolder(), 1000);
    for (auto _ : state) {
        NavMeshLoad load = cache.LoadOrBake(fixture->geometry, fixture->settings);
        auto navigation = load.mesh ? DetourNavigation::Create(*load.mesh) : nullptr;
        // A bake in here would be timed as if it were a load, so a cache miss ends the benchmark
        // with an error instead of a misleading number.
        if (!navigation || load.wasBaked) {
            state.SkipWithError("the cache was not used");
            return;
        }
        benchmark::DoNotOptimize(navigation);
    }
}

void PathQuery(benchmark::State& state, const MapFixture* fixture) {
    NavMeshCache cache(CacheFolder(), 1000);
    // The mesh is dereferenced without a check. This relies on RegisterMap registering only maps
    // whose Prepare produced a mesh.
    const auto navigation =
        DetourNavigation::Create(*cache.LoadOrBake(fixture->geometry, fixture->settings).mesh);
    // Random walkable pairs over the map's footprint, as zombies chasing a player from all over the map ask.
    float low[3], high[3];
    low[0] = low[1] = low[2] = 1e30f;
    high[0] = high[1] = high[2] = -1e30f;
    for (std::size_t i = 0; i < fixture->geometry.vertices.size(); ++i) {
        // The remainder of the index by 3 picks the axis, so this bounding box covers height as
        // well, unlike the one in Prepare.
        low[i % 3] = std::min(low[i % 3], fixture->geometry.vertices[i]);
        high[i % 3] = std::max(high[i % 3], fixture->geometry.vertices[i]);
    }
    std::mt19937 random(3);
    std::uniform_real_distribution<float> x(low[0], high[0]), y(low[1], high[1]), z(low[2], high[2]);
    std::vector<Vector3> points;
    // Random positions far from the mesh are rejected, so many attempts may be needed for 512
    // points. The cap ends the search on a map with little walkable ground.
    for (int attempt = 0; points.size() < 512 && attempt < 200'000; ++attempt) {
        if (const auto hit = navigation->SamplePosition({x(random), y(random), z(random)}, 1))
            points.push_back(hit->position);
    }
    if (points.size() < 2) {
        state.SkipWithError("no walkable points found");
        return;
    }
    std::size_t next = 0;
    long complete = 0, corners = 0;
    NavMeshPath path;
    for (auto _ : state) {
        // Steps through the points with a different partner each time: 0 to 3, 1 to 10, 100 to 191
        // (703 modulo 512). With all 512 points the two indices differ by 6n + 3, which is odd, so
        // they never coincide.
        const Vector3 from = points[next % points.size()], to = points[(next * 7 + 3) % points.size()];
        ++next;
        navigation->CalculatePath(from, to, path);
        complete += path.status == NavMeshPathStatus::PathComplete;
        corners += static_cast<long>(path.corners.size());
    }
    const auto count = static_cast<double>(state.iterations());
    // kIsRate divides the count by the elapsed time, which gives queries per second.
    state.counters["paths/s"] = benchmark::Counter(count, benchmark::Counter::kIsRate);
    state.counters["complete share"] = static_cast<double>(complete) / count;
    state.counters["corners"] = static_cast<double>(corners) / count;
}

// Owns the fixtures until the program ends. The unique_ptr keeps each at its address while the
// vector grows, so the pointers given to the benchmarks stay valid.
std::vector<std::unique_ptr<MapFixture>>& Fixtures() {
    static std::vector<std::unique_ptr<MapFixture>> fixtures;
    return fixtures;
}

void RegisterMap(std::unique_ptr<MapFixture> fixture) {
    // A map that cannot be baked is dropped here, after Prepare has printed why, and gets no
    // benchmarks and no row in the table.
    if (!Prepare(*fixture)) return;
    const MapFixture* map = fixture.get();
    const std::string& name = map->name;
    // These names are looked up again in PrintRatios, and the units matter there too: the table
    // shows the first four as milliseconds and converts the path time from microseconds.
    benchmark::RegisterBenchmark(("ReadCacheFile/" + name).c_str(), ReadCacheFile, map)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BakeCold/" + name).c_str(), Bake, map, 0)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(kBakeIterations);
    benchmark::RegisterBenchmark(("BakeColdOneThread/" + name).c_str(), Bake, map, 1)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(kOneThreadIterations);
    benchmark::RegisterBenchmark(("LoadFromCache/" + name).c_str(), LoadFromCache, map)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("PathQuery/" + name).c_str(), PathQuery, map)
        ->Unit(benchmark::kMicrosecond);
    Fixtures().push_back(std::move(fixture));
}

void RegisterMaps() {
    for (const int size : {100, 300}) {
        auto fixture = std::make_unique<MapFixture>();
        fixture->name = "synthetic_" + std::to_string(size) + "m";
        fixture->geometry = BuildSyntheticMap(size);
        RegisterMap(std::move(fixture));
    }
    std::vector<std::string> mapIds;
    std::error_code error;
    // With an error code, a missing folder gives an empty range instead of an exception, and only
    // the synthetic maps are measured.
    for (const auto& entry : fs::directory_iterator(fs::path(SQUADFALL_DATA_DIR) / "Maps", error)) {
        if (entry.path().extension() == ".json") mapIds.push_back(entry.path().stem().string());
    }
    // Directory order is unspecified; sorting keeps the order of benchmarks and table rows the
    // same between runs.
    std::sort(mapIds.begin(), mapIds.end());
    for (const std::string& mapId : mapIds) {
        auto fixture = std::make_unique<MapFixture>();
        fixture->name = mapId;
        if (LoadMapFile(mapId, *fixture))
            RegisterMap(std::move(fixture));
        else
            std::fprintf(stderr, "%s: the map did not load\n", mapId.c_str());
    }
}

void PrintRatios(const BenchmarkTimes& times) {
    const std::string bake = "/iterations:" + std::to_string(kBakeIterations);
    const std::string oneThread = "/iterations:" + std::to_string(kOneThreadIterations);
    std::printf("\n%-16s %6s %9s %10s %16s %16s %15s %12s\n", "map", "across", "triangles", "read ms",
                "bake ms (x read)", "1 thread (x read)", "cache ms (x read)", "paths/s");
    for (const auto& fixture : Fixtures()) {
        const std::string& name = fixture->name;
        const double read = times.Of("ReadCacheFile/" + name);
        // Every ratio divides by the read time, so a map whose read was not measured, for example
        // because of a filter, is left out.
        if (read <= 0) continue;
        const double baked = times.Of("BakeCold/" + name + bake);
        const double single = times.Of("BakeColdOneThread/" + name + oneThread);
        const double cached = times.Of("LoadFromCache/" + name);
        const double path = times.Of("PathQuery/" + name);
        // The path time is in microseconds, so 1e6 / path is queries per second: 25 us gives
        // 40,000. An unmeasured path prints 0.
        std::printf("%-16s %5.0fm %9d %10.3f %7.1f (%5.0fx) %7.1f (%5.0fx) %7.2f (%4.1fx) %12.0f\n",
                    name.c_str(), fixture->across, fixture->geometry.triangleCount(), read, baked,
                    baked / read, single, single / read, cached, cached / read, path > 0 ? 1e6 / path : 0.0);
    }
}

}  // namespace
}  // namespace sf

int main(int argc, char** argv) {
    // Maps must be registered before RunBenchmarks starts, so loading and the first bake of each
    // happen here, outside any timing.
    sf::RegisterMaps();
    const auto times = sf::RunBenchmarks(argc, argv);
    std::error_code ignored;
    // Removed before the early return, so a failed run leaves no folder behind either. The table
    // needs only the fixtures in memory.
    std::filesystem::remove_all(sf::CacheFolder(), ignored);
    if (!times) return 1;
    sf::PrintRatios(*times);
    return 0;
}
