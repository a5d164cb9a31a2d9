/*
 * Turns each event into a line of JSON, then opens the file if needed, appends and flushes under
 * one mutex. The file is opened by the first event, not by the constructor. Open and write
 * failures share one flag that is never reset, so only the first of either kind is logged.
 */
#include "platform/analytics/FileAnalytics.h"

#include <nlohmann/json.hpp>

#include <ctime>

#include "base/Log.h"

namespace sf {

std::string FormatUtcTime(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm parts{};
    // gmtime_r fills the caller's own struct, so threads formatting at the same time share no
    // buffer; LogEvent calls this before taking its lock.
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

FileAnalytics::FileAnalytics(std::filesystem::path dataFolder, SystemClock clock)
    : filePath(std::move(dataFolder) / "analytics.jsonl"), clock(std::move(clock)) {}

// Call with the mutex held, since it changes the stream and the failure flag.
bool FileAnalytics::OpenFile() {
    if (file.is_open()) return true;
    std::error_code error;
    std::filesystem::create_directories(filePath.parent_path(), error);
    file.open(filePath, std::ios::app | std::ios::binary);
    if (file.is_open()) return true;
    // Drops the failed state so that the next event tries to open the file again.
    file.clear();
    if (!hasReportedFailure) {
        hasReportedFailure = true;
        LogError("Analytics: cannot write " + filePath.string() + "; events are dropped");
    }
    return false;
}

void FileAnalytics::LogEvent(std::string_view name) {
    if (name.empty()) {
        LogError("Analytics: event without a name ignored");
        return;
    }
    const nlohmann::json line = {{"time", FormatUtcTime(clock())}, {"event", std::string(name)}};
    // Names come from game code, but a bad byte must not break the whole file.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::lock_guard lock(mutex);
    if (!OpenFile()) return;
    file << text << '\n';
    file.flush();
    if (!file) {
        // Closing makes the next event go through OpenFile again.
        file.close();
        file.clear();
        if (!hasReportedFailure) {
            hasReportedFailure = true;
            LogError("Analytics: writing " + filePath.string() + " failed; events are dropped");
        }
    }
}

}  // namespace sf
