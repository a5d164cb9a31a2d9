// A map's whole load as the game does it, for every map of data/Maps: reading
// its file (the baseline), parsing and building its objects with the props it
// instances, then the first frame, in which its NavMeshSurface bakes the
// navigation cold or reads it from the cache. Each is printed as a ratio to
// reading the file's bytes. "Cached load" is what a returning player waits for.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/content/ComponentRegistry.h"
#include "platform/content/ObjectFileLoader.h"
#include "platform/content/PlatformComponentTypes.h"
#include "platform/device/AtomicFile.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Services.h"
#include "platform/navigation/NavMeshCache.h"
#include "support/BenchmarkTimes.h"

namespace sf {
namespace {

namespace fs = std::filesystem;

fs::path MakeFolder(const char* name) {
    std::string pattern = (fs::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern;
}

const fs::path& CacheFolder() {
    static const fs::path folder = MakeFolder("squadfall-map-load-bench");
    return folder;
}

const ComponentRegistry& Registry() {
    static const ComponentRegistry registry = [] {
        ComponentRegistry made;
        RegisterPlatformComponentTypes(made);
        return made;
    }();
    return registry;
}

// One load of the map into a new engine: parse and build, then (withFirstFrame)
// the frame in which the navigation is baked or read.
bool LoadMap(const std::string& mapId, bool withFirstFrame) {
    Engine engine;
    ObjectFileLoader loader(engine, Registry());
    if (loader.LoadIntoScene("Maps/" + mapId).empty()) return false;
    if (withFirstFrame) engine.StepFrame(0.02f);
    return true;
}

void ReadMapFile(benchmark::State& state, std::string mapId) {
    const fs::path file = fs::path(SQUADFALL_DATA_DIR) / "Maps" / (mapId + ".json");
    for (auto _ : state) benchmark::DoNotOptimize(ReadSmallFile(file, std::size_t{64} << 20));
}

void ParseAndBuild(benchmark::State& state, std::string mapId) {
    for (auto _ : state) {
        if (!LoadMap(mapId, false)) state.SkipWithError("the map did not load");
    }
}

void ColdLoad(benchmark::State& state, std::string mapId) {
    NavMeshCache cache(CacheFolder() / "cold");
    Services::Set<NavMeshCache>(&cache);
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ignored;
        fs::remove_all(cache.folder(), ignored);
        state.ResumeTiming();
        if (!LoadMap(mapId, true)) state.SkipWithError("the map did not load");
    }
    Services::Set<NavMeshCache>(nullptr);
}

void CachedLoad(benchmark::State& state, std::string mapId) {
    NavMeshCache cache(CacheFolder() / "warm");
    Services::Set<NavMeshCache>(&cache);
    LoadMap(mapId, true);  // bakes once, so every timed load reads the cache
    for (auto _ : state) {
        if (!LoadMap(mapId, true)) state.SkipWithError("the map did not load");
    }
    Services::Set<NavMeshCache>(nullptr);
}

std::vector<std::string> MapIds() {
    std::vector<std::string> ids;
    for (const auto& entry : fs::directory_iterator(fs::path(SQUADFALL_DATA_DIR) / "Maps")) {
        if (entry.path().extension() == ".json") ids.push_back(entry.path().stem().string());
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

void PrintRatios(const BenchmarkTimes& times, const std::vector<std::string>& ids) {
    std::printf("\n%-14s %9s %22s %22s %22s\n", "map", "read ms", "parse+build ms (x read)",
                "cold load ms (x read)", "cached load ms (x read)");
    for (const std::string& id : ids) {
        const double read = times.Of("ReadMapFile/" + id);
        if (read <= 0) continue;
        const double build = times.Of("ParseAndBuild/" + id);
        const double cold = times.Of("ColdLoad/" + id + "/iterations:3");
        const double cached = times.Of("CachedLoad/" + id);
        std::printf("%-14s %9.3f %12.2f (%6.0fx) %12.2f (%6.0fx) %12.2f (%6.0fx)\n", id.c_str(), read, build,
                    build / read, cold, cold / read, cached, cached / read);
    }
}

}  // namespace
}  // namespace sf

int main(int argc, char** argv) {
    const auto ids = sf::MapIds();
    for (const std::string& id : ids) {
        benchmark::RegisterBenchmark(("ReadMapFile/" + id).c_str(), sf::ReadMapFile, id)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("ParseAndBuild/" + id).c_str(), sf::ParseAndBuild, id)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("ColdLoad/" + id).c_str(), sf::ColdLoad, id)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark(("CachedLoad/" + id).c_str(), sf::CachedLoad, id)->Unit(benchmark::kMillisecond);
    }
    const auto times = sf::RunBenchmarks(argc, argv);
    std::error_code ignored;
    std::filesystem::remove_all(sf::CacheFolder(), ignored);
    if (!times) return 1;
    sf::PrintRatios(*times, ids);
    return 0;
}
