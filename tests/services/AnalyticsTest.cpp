/*
 * Checks that FileAnalytics appends one JSON object per line with a UTC time, carries on in the
 * same file after a restart, and logs a single error when its folder cannot be used.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

#include "TemporaryFolder.h"
#include "platform/analytics/FileAnalytics.h"
#include "base/Log.h"

namespace sf {
namespace {

std::vector<nlohmann::json> ReadLines(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::vector<nlohmann::json> lines;
    // parse throws on a line that is not complete JSON, so a raw line break inside an event name
    // would fail the test here.
    for (std::string line; std::getline(file, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

TEST(FileAnalyticsTest, AppendsTimestampedEventsInOrderAcrossRestarts) {
    test::TemporaryFolder folder{"squadfall-services"};
    auto now = std::chrono::system_clock::from_time_t(1714564800);  // 2024-05-01T12:00:00Z
    // The clock reads now by reference, so adding 61 seconds below moves later events from
    // 12:00:00 to 12:01:01.
    const SystemClock clock = [&] { return now; };
    {
        FileAnalytics analytics(folder.Path(), clock);
        analytics.LogEvent("open_page_armory");
        now += std::chrono::seconds(61);
        analytics.LogEvent("name with \"quotes\"\n");
    }
    FileAnalytics restarted(folder.Path(), clock);
    restarted.LogEvent("LEVEL_UP_7");
    // Capturing starts after the three good events, so the one error belongs to the empty name,
    // which must also add no line.
    LogCapture capture;
    restarted.LogEvent("");

    const auto lines = ReadLines(restarted.FilePath());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], (nlohmann::json{{"time", "2024-05-01T12:00:00Z"}, {"event", "open_page_armory"}}));
    EXPECT_EQ(lines[1]["event"], "name with \"quotes\"\n");
    EXPECT_EQ(lines[2], (nlohmann::json{{"time", "2024-05-01T12:01:01Z"}, {"event", "LEVEL_UP_7"}}));
    EXPECT_EQ(capture.Errors().size(), 1u);
}

TEST(FileAnalyticsTest, AnUnwritableFolderCostsOneErrorAndNothingElse) {
    test::TemporaryFolder folder{"squadfall-services"};
    std::ofstream(folder.Path() / "occupied") << "a file where the folder should be";
    LogCapture capture;
    FileAnalytics analytics(folder.Path() / "occupied" / "data");
    for (int i = 0; i < 5; ++i) analytics.LogEvent("open_page_battle");
    EXPECT_EQ(capture.Errors().size(), 1u);
    EXPECT_TRUE(capture.Contains("Analytics"));
}

}  // namespace
}  // namespace sf
