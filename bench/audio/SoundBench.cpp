// Rendering every shipped sound from its recipe, and loading them all from the
// cache, against a baseline of a bare sine of the same total length.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "platform/audio/SoundLibrary.h"
#include "support/BenchmarkTimes.h"

namespace sf {
namespace {

// Times three ways of producing the same set of sounds and prints how they compare. Each benchmark
// opens its own library on a cache folder, and the recipe list built from that library sets both
// the clips to render and the length of the sine baseline. After the run, main gathers the recipes
// again for the clip count and playing time, then turns the measured times into ratios.
constexpr int kRate = 48000;

// Names for which the library returns no recipe are skipped, so the result can be shorter than
// ClipNames().
std::vector<std::shared_ptr<const SoundRecipe>> ShippedRecipes(SoundLibrary& library) {
    std::vector<std::shared_ptr<const SoundRecipe>> recipes;
    for (const std::string& name : library.ClipNames()) {
        if (auto recipe = library.Recipe(name)) recipes.push_back(recipe);
    }
    return recipes;
}

// Counts each channel separately: a 2 s stereo clip adds 2 * 48000 * 2 = 192000.
double TotalSamples(const std::vector<std::shared_ptr<const SoundRecipe>>& recipes) {
    double samples = 0;
    for (const auto& recipe : recipes) samples += recipe->seconds * kRate * recipe->channels;
    return samples;
}

// Each call draws a new random suffix, so a caller that needs the same folder twice must keep the
// returned path.
std::filesystem::path BenchCache() {
    return std::filesystem::temp_directory_path() /
           ("squadfall-audio-bench-" + std::to_string(std::random_device()()));
}

void RenderAllShippedClips(benchmark::State& state) {
    SoundLibrary library(SoundLibrary::DefaultRecipeFolder(), BenchCache(), kRate);
    const auto recipes = ShippedRecipes(library);
    for (auto _ : state) {
        // RenderSound is called directly on the recipe rather than through Load, so the cache
        // plays no part in this time.
        for (const auto& recipe : recipes)
            benchmark::DoNotOptimize(RenderSound(*recipe, kRate).samples.data());
    }
    state.counters["clips"] = static_cast<double>(recipes.size());
}

void LoadAllShippedClipsFromCache(benchmark::State& state) {
    const std::filesystem::path cache = BenchCache();
    {
        // Fills the cache before timing starts; the inner scope destroys this library first,
        // leaving only what is on disk.
        SoundLibrary warm(SoundLibrary::DefaultRecipeFolder(), cache, kRate);
        for (const std::string& name : warm.ClipNames()) warm.Load(name);
    }
    for (auto _ : state) {
        // A new library per iteration keeps clips held by an earlier one from answering Load; its
        // construction is therefore part of the measured time.
        SoundLibrary library(SoundLibrary::DefaultRecipeFolder(), cache, kRate);
        for (const std::string& name : library.ClipNames())
            benchmark::DoNotOptimize(library.Load(name).get());
    }
    std::filesystem::remove_all(cache);
}

// The cheapest synthesis there is, over as many samples as all the clips hold.
void BareSineOfTheSameLength(benchmark::State& state) {
    SoundLibrary library(SoundLibrary::DefaultRecipeFolder(), BenchCache(), kRate);
    const std::size_t samples = static_cast<std::size_t>(TotalSamples(ShippedRecipes(library)));
    std::vector<float> out(samples);
    for (auto _ : state) {
        double phase = 0;
        for (float& sample : out) {
            sample = static_cast<float>(std::sin(2 * std::numbers::pi * phase));
            phase += 440.0 / kRate;
            // Keeps phase in [0, 1), so the sine's argument stays small however long the buffer;
            // at 440 Hz it wraps about every 109 samples.
            phase -= std::floor(phase);
        }
        benchmark::DoNotOptimize(out.data());
    }
}

// The printed figures in main treat these times as milliseconds, so the unit here and the
// arithmetic there must change together.
BENCHMARK(RenderAllShippedClips)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadAllShippedClipsFromCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BareSineOfTheSameLength)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sf

int main(int argc, char** argv) {
    const auto times = sf::RunBenchmarks(argc, argv);
    if (!times) return 1;
    sf::SoundLibrary library(sf::SoundLibrary::DefaultRecipeFolder(), sf::BenchCache(), sf::kRate);
    const auto recipes = sf::ShippedRecipes(library);
    double seconds = 0;
    // Playing time, not multiplied by channels as TotalSamples does.
    for (const auto& recipe : recipes) seconds += recipe->seconds;
    // A ratio needs both times from this run, so the line is left out when either is absent.
    if (times->HasBoth("RenderAllShippedClips", "BareSineOfTheSameLength")) {
        const double render = times->Of("RenderAllShippedClips"), sine = times->Of("BareSineOfTheSameLength");
        // With 120 s of sound rendered in 600 ms, the speed is 120 * 1000 / 600 = 200x real time.
        std::printf(
            "all %zu shipped clips (%.0f s of sound): rendered in %.0f ms, %.0fx faster than real time; "
            "%.0fx a bare sine of the same length (%.1f ms)\n",
            recipes.size(), seconds, render, seconds * 1000 / render, render / sine, sine);
    }
    if (times->HasBoth("LoadAllShippedClipsFromCache", "RenderAllShippedClips")) {
        const double load = times->Of("LoadAllShippedClipsFromCache"),
                     render = times->Of("RenderAllShippedClips");
        // A ratio below 1 means loading is quicker than rendering.
        std::printf("all %zu clips from the cache: %.0f ms, %.2fx their render time\n", recipes.size(), load,
                    load / render);
    }
    return 0;
}
