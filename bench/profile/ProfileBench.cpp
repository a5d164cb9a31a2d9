// Cost of the checked profile store over the SQLite file store: checked reads and
// writes against plain store reads and writes of the same keys, and LoadUserData on
// a full profile against the plain reads of its keys. Ratios are printed at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>

#include "base/Log.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "session/CheckedPrefs.h"
#include "session/GameMaster.h"
#include "support/BenchmarkTimes.h"

namespace sf {
namespace {

// The direct CheckedPrefs runs and the GameMaster run share these texts, so their checking work is
// done with the same inputs.
PreferenceSecrets BenchSecrets() {
    PreferenceSecrets secrets;
    secrets.fixedText = "Bench-fixed-text-1";
    secrets.mixIns = {"bench-mixin-zero-aaaa", "bench-mixin-one-bbbbb", "bench-mixin-two-ccccccc",
                      "bench-mixin-three-dddd"};
    return secrets;
}

// One store file per benchmark, removed with its folder at the end.
class StoreFolder {
public:
    // The process id separates runs going on at once, and the counter separates folders within one
    // run, as the library may call a benchmark function several times. In process 4120 the third
    // folder ends in 4120-2.
    StoreFolder()
        : path(std::filesystem::temp_directory_path() /
               ("squadfall-profile-bench-" + std::to_string(::getpid()) + "-" + std::to_string(counter++))) {
        // Clears what an earlier process with the same id may have left, so each store starts
        // empty.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~StoreFolder() {
        std::error_code ignored;
        // The overload with an error code does not report failure by throwing, which matters in a
        // destructor, where an escaping exception would end the program.
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path File() const { return path / "preferences.db"; }

private:
    static inline int counter = 0;
    std::filesystem::path path;
};

// The keys LoadUserData reads, as integer or text.
const std::vector<std::pair<std::string_view, bool>> kUserDataKeys = {
    {"user_id", false},
    {"user_uuid", false},
    {"fb_id", false},
    {"fb_name", false},
    {"fb_avatar", false},
    {"user_name", false},
    {"user_level", true},
    {"user_exp", true},
    {"user_coin", true},
    {"user_score", true},
    {"team_drovik_win_count", true},
    {"death_match_win_count", true},
    {"friend_drovik_win_count", true},
    {"item_id_rifle_in_use", true},
    {"item_id_shortgun_in_use", true},
    {"item_id_melee_in_use", true},
    {"item_id_sniper_in_use", true},
    {"item_id_grenade_in_use", true},
    {"item_id_restore_in_use", true},
    {"item_id_policer_in_use", true},
    {"item_id_gangter_in_use", true},
    {"have_show_review_rate", true},
    {"number_check_review_rate", true},
    {"pre_map_selected", true},
    {"first_daily_reward", true},
    {"reward_day_1", true},
    {"reward_day_2", true},
    {"reward_day_3", true},
    {"reward_day_4", true},
    {"reward_day_5", true},
    {"reward_day_6", true},
    {"reward_day_7", true},
    {"match_counter", true},
};

// Writes every key in the type the flag names: 1234 for integers, and text such as "value of
// user_id" for the rest. Readers must go by the same flag.
void FillProfile(CheckedPrefs& prefs) {
    for (const auto& [key, isInt] : kUserDataKeys) {
        if (isInt) {
            prefs.SetInt(key, 1234);
        } else {
            prefs.SetString(key, "value of " + std::string(key));
        }
    }
}

void BM_PlainRead(benchmark::State& state) {
    // The folder is declared before the store, so the store is destroyed first and its file is no
    // longer in use when the folder is removed. The other benchmarks keep this order too.
    StoreFolder folder;
    SqlitePreferenceStore store(folder.File());
    // Written before the loop, so each timed read finds an existing value.
    store.SetInt("user_coin", 1234);
    for (auto _ : state) benchmark::DoNotOptimize(store.GetInt("user_coin"));
    state.SetItemsProcessed(state.iterations());
}

void BM_CheckedRead(benchmark::State& state) {
    StoreFolder folder;
    SqlitePreferenceStore store(folder.File());
    // Works on top of the store above, which must outlive it. Key and value match BM_PlainRead, so
    // the difference in time is the cost of the checked layer.
    CheckedPrefs prefs(store, "bench-device", BenchSecrets(), 1);
    prefs.SetInt("user_coin", 1234);
    for (auto _ : state) benchmark::DoNotOptimize(prefs.GetInt("user_coin", 100));
    state.SetItemsProcessed(state.iterations());
}

void BM_PlainWrite(benchmark::State& state) {
    StoreFolder folder;
    SqlitePreferenceStore store(folder.File());
    std::int32_t value = 0;
    // The value changes on each pass, so no write merely repeats what is already stored.
    // BM_CheckedWrite does the same to stay comparable.
    for (auto _ : state) store.SetInt("user_coin", ++value);
    state.SetItemsProcessed(state.iterations());
}

void BM_CheckedWrite(benchmark::State& state) {
    StoreFolder folder;
    SqlitePreferenceStore store(folder.File());
    CheckedPrefs prefs(store, "bench-device", BenchSecrets(), 1);
    std::int32_t value = 0;
    for (auto _ : state) prefs.SetInt("user_coin", ++value);
    state.SetItemsProcessed(state.iterations());
}

void BM_PlainReadOfUserDataKeys(benchmark::State& state) {
    StoreFolder folder;
    SqlitePreferenceStore store(folder.File());
    {
        // Fills the store through the checked layer, so it holds the same kind of profile as in
        // BM_LoadUserData. The inner scope ends that layer before the plain reads are timed.
        CheckedPrefs prefs(store, "bench-device", BenchSecrets(), 1);
        FillProfile(prefs);
    }
    // One iteration is a pass over all 33 keys, 6 texts and 27 integers, to set against one whole
    // load.
    for (auto _ : state) {
        for (const auto& [key, isInt] : kUserDataKeys) {
            if (isInt) {
                benchmark::DoNotOptimize(store.GetInt(key));
            } else {
                benchmark::DoNotOptimize(store.GetString(key));
            }
        }
    }
}

void BM_LoadUserData(benchmark::State& state) {
    StoreFolder folder;
    SqlitePreferenceStore store(folder.File());
    GameMasterServices services;
    services.deviceId = "bench-device";
    services.secrets = BenchSecrets();
    services.randomSeed = 1;
    // Must come before the static GameMaster calls below and live until the loop ends. The
    // services are moved from here and not used again.
    GameMaster hub(store, std::move(services));
    // Filling through the hub's own preferences means the values are written with the same device
    // id and secrets that the load will use.
    FillProfile(*GameMaster::Prefs());
    // No level table here: keep its one logged line per load out of the figures.
    const LogSinkHandle quiet([](LogLevel, std::string_view) {});
    for (auto _ : state) GameMaster::LoadUserData();
}

BENCHMARK(BM_PlainRead);
BENCHMARK(BM_CheckedRead);
BENCHMARK(BM_PlainWrite);
BENCHMARK(BM_CheckedWrite);
BENCHMARK(BM_PlainReadOfUserDataKeys);
BENCHMARK(BM_LoadUserData);

}  // namespace
}  // namespace sf

// Prints the usual table, then each measured case against its plain baseline.
int main(int argc, char** argv) {
    const auto times = sf::RunBenchmarks(argc, argv);
    if (!times) return 1;
    // Each name must match its registered function exactly, as the times are looked up by text.
    // The measured case comes first, its baseline second.
    const std::pair<const char*, const char*> pairs[] = {
        {"BM_CheckedRead", "BM_PlainRead"},
        {"BM_CheckedWrite", "BM_PlainWrite"},
        {"BM_LoadUserData", "BM_PlainReadOfUserDataKeys"},
    };
    for (const auto& [measured, baseline] : pairs) {
        // Skips a pair when a filter left out either half, without stopping the other pairs.
        if (!times->HasBoth(measured, baseline)) continue;
        // Times here are in nanoseconds, the library's default unit, so 1e9 turns them into a
        // rate: 2,000 ns against a baseline of 1,000 ns prints 500000 per second and 2.00x. For
        // BM_LoadUserData the rate counts whole loads, not keys.
        std::printf("%-16s %12.0f per second, %.2fx the time of %s\n", measured, 1e9 / times->Of(measured),
                    times->Of(measured) / times->Of(baseline), baseline);
    }
    return 0;
}
