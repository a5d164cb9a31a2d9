// Start-up and purchase costs of the catalogue: parsing the shipped item file and
// the hundred level files against only reading their bytes, and a purchase (coins
// and owned list in one checked batch on the SQLite store) against one checked
// write. Ratios are printed at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "base/Log.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "session/Inventory.h"
#include "session/ItemDataReader.h"
#include "session/LevelInfoReader.h"
#include "session/LevelInfoTable.h"
#include "session/ProfileKeys.h"
#include "support/BenchmarkTimes.h"

namespace sf {
namespace {

PreferenceSecrets BenchSecrets() {
    PreferenceSecrets secrets;
    secrets.fixedText = "Bench-catalogue-18";
    secrets.mixIns = {"bench-mixin-zero-aaaa", "bench-mixin-one-bbbbb", "bench-mixin-two-ccccccc",
                      "bench-mixin-three-dddd"};
    return secrets;
}

// One store file per benchmark, removed with its folder at the end.
class StoreFolder {
public:
    StoreFolder()
        : path(
              std::filesystem::temp_directory_path() /
              ("squadfall-catalogue-bench-" + std::to_string(::getpid()) + "-" + std::to_string(counter++))) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~StoreFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path File() const { return path / "preferences.db"; }

private:
    static inline int counter = 0;
    std::filesystem::path path;
};

void BM_ReadItemDataBytes(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ReadDataFile(DefaultItemDataFile()));
}

void BM_LoadItemInfo(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(LoadItemInfo(DefaultItemDataFile()));
}

void BM_ReadLevelFileBytes(benchmark::State& state) {
    for (auto _ : state) {
        for (std::int32_t level = 1; level <= LevelInfoTable::kHighestLevel; ++level) {
            benchmark::DoNotOptimize(
                ReadDataFile(DefaultLevelDirectory() / (GetLevelFileName(level) + ".txt")));
        }
    }
}

void BM_LoadLevelTable(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(LevelInfoTable::Load(DefaultLevelDirectory()));
}

void BM_CheckedCoinWrite(benchmark::State& state) {
    const StoreFolder folder;
    SqlitePreferenceStore store(folder.File());
    CheckedPrefs prefs(store, "bench-device", BenchSecrets(), 1);
    std::int32_t coins = 0;
    for (auto _ : state) prefs.SetInt(kUserCoin.key, ++coins);
}

// Buys one rifle, then takes it away again in memory only, so every iteration pays
// for the same two-value batch.
void BM_BuyItem(benchmark::State& state) {
    const StoreFolder folder;
    SqlitePreferenceStore store(folder.File());
    CheckedPrefs prefs(store, "bench-device", BenchSecrets(), 1);
    const ItemCatalogue catalogue = LoadItemInfo(DefaultItemDataFile());
    Inventory inventory(prefs, catalogue, 1);
    inventory.LoadListUserItem();
    for (auto _ : state) {
        std::int32_t coins = 1000000;
        if (inventory.BuyItem(1102, coins) != PurchaseResult::Done) state.SkipWithError("purchase refused");
        state.PauseTiming();
        inventory.UpgradeLevelItem(1102, 0);
        state.ResumeTiming();
    }
}

BENCHMARK(BM_ReadItemDataBytes);
BENCHMARK(BM_LoadItemInfo);
BENCHMARK(BM_ReadLevelFileBytes);
BENCHMARK(BM_LoadLevelTable);
BENCHMARK(BM_CheckedCoinWrite);
BENCHMARK(BM_BuyItem);

}  // namespace
}  // namespace sf

// Prints the usual table, then each measured case against its baseline.
int main(int argc, char** argv) {
    const auto times = sf::RunBenchmarks(argc, argv);
    if (!times) return 1;
    const std::pair<const char*, const char*> pairs[] = {
        {"BM_LoadItemInfo", "BM_ReadItemDataBytes"},
        {"BM_LoadLevelTable", "BM_ReadLevelFileBytes"},
        {"BM_BuyItem", "BM_CheckedCoinWrite"},
    };
    for (const auto& [measured, baseline] : pairs) {
        if (!times->HasBoth(measured, baseline)) continue;
        std::printf("%-18s %10.3f ms, %.2fx the time of %s\n", measured, times->Of(measured) / 1e6,
                    times->Of(measured) / times->Of(baseline), baseline);
    }
    return 0;
}
