// A process killed with SIGKILL in the middle of checked writes: after reopening
// the file every key reads a value that was once written, never the default.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "KilledWriter.h"
#include "TemporaryFolder.h"
#include "TestSecrets.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "session/CheckedPrefs.h"

namespace sf {
namespace {

constexpr int kKeys = 6;
constexpr int kRoundsBeforeKill = 25;

std::string IntKey(int k) { return "counter_" + std::to_string(k); }
std::string TextKey(int k) { return "label_" + std::to_string(k); }

// Runs in the child: rewrites every key once per round, reporting each finished
// round through the pipe, until it is killed.
[[noreturn]] void WriteForever(const std::filesystem::path& file, int reportFd) {
    SqlitePreferenceStore store(file);
    CheckedPrefs prefs(store, "device-1", test::MakeTestSecrets(), 11);
    for (int round = 1;; ++round) {
        for (int k = 0; k < kKeys; ++k) {
            prefs.SetInt(IntKey(k), round);
            prefs.SetString(TextKey(k), "round " + std::to_string(round));
        }
        const char tick = 1;
        if (::write(reportFd, &tick, 1) != 1) ::_exit(1);
    }
}

TEST(KilledWriter, EveryKeyReadsAnOldOrNewValue) {
    test::TemporaryFolder folder{"squadfall-prefs"};
    const auto file = folder.Path() / "preferences.db";
    {
        SqlitePreferenceStore store(file);
        CheckedPrefs prefs(store, "device-1", test::MakeTestSecrets(), 10);
        for (int k = 0; k < kKeys; ++k) {
            prefs.SetInt(IntKey(k), 0);
            prefs.SetString(TextKey(k), "round 0");
        }
    }

    // Let the child finish some rounds, then kill it while it is writing the next.
    const test::KilledWriterRun run =
        test::KillWriterAfter(kRoundsBeforeKill, [&](int reportFd) { WriteForever(file, reportFd); });
    ASSERT_TRUE(run.isKilled) << run.error;
    const int rounds = run.steps;
    ASSERT_GE(rounds, kRoundsBeforeKill);

    SqlitePreferenceStore store(file);
    ASSERT_TRUE(store.IsOnDisk());
    const CheckedPrefs prefs(store, "device-1", test::MakeTestSecrets(), 12);
    for (int k = 0; k < kKeys; ++k) {
        SCOPED_TRACE(k);
        const std::int32_t value = prefs.GetInt(IntKey(k), -1);
        // Every finished round is there; the round cut short may or may not be.
        EXPECT_GE(value, rounds);
        EXPECT_LE(value, rounds + 1);
        const std::string label = prefs.GetString(TextKey(k), "default");
        EXPECT_TRUE(label == "round " + std::to_string(rounds) ||
                    label == "round " + std::to_string(rounds + 1))
            << label;
    }
    // Nothing was taken for damage.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos);
    }
}

}  // namespace
}  // namespace sf
