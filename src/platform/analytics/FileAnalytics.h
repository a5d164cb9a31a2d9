// Analytics kept on the device: each event is appended as one JSON line to
// "analytics.jsonl" in the data folder and flushed at once, so a killed game
// loses at most the line being written.
//   {"time":"2024-05-01T12:00:00Z","event":"open_page_armory"}
// time is UTC, ISO-8601, whole seconds. A folder that cannot be written costs
// one logged error; the events are then dropped and the game goes on.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>

#include "platform/analytics/Analytics.h"

namespace sf {

using SystemClock = std::function<std::chrono::system_clock::time_point()>;

class FileAnalytics : public Analytics {
public:
    explicit FileAnalytics(std::filesystem::path dataFolder, SystemClock clock = std::chrono::system_clock::now);

    void LogEvent(std::string_view name) override;

    const std::filesystem::path& FilePath() const { return filePath; }

private:
    bool OpenFile();

    const std::filesystem::path filePath;
    const SystemClock clock;
    std::mutex mutex;
    std::ofstream file;
    bool hasReportedFailure = false;
};

// "2024-05-01T12:00:00Z"
std::string FormatUtcTime(std::chrono::system_clock::time_point time);

}  // namespace sf
