/*
 * Connects the engine log to a file: the constructor rotates an oversized file, opens the stream
 * and only then registers a sink that formats and writes each line. If opening fails, no sink is
 * registered and the run goes on without a file.
 */
#include "app/application/LogFile.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>

namespace sf {
namespace {

constexpr std::uintmax_t kRotateBytes = 4u * 1024 * 1024;

}  // namespace

std::string LogFile::FormatLine(LogLevel level, std::string_view line) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto milliseconds = duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
    const char letter = level == LogLevel::Error ? 'E' : level == LogLevel::Warning ? 'W' : 'I';
    char prefix[48];
    std::snprintf(prefix, sizeof prefix, "%s.%03dZ %c ", stamp, static_cast<int>(milliseconds), letter);
    return prefix + std::string(line);
}

LogFile::LogFile(std::filesystem::path path) : filePath(std::move(path)) {
    std::error_code error;
    // file_size returns the largest value on failure, so a missing file passes the size test and
    // only !error keeps it from being renamed.
    if (std::filesystem::file_size(filePath, error) > kRotateBytes && !error) {
        std::filesystem::path old = filePath;
        old += ".old";
        std::filesystem::rename(filePath, old, error);
    }
    stream.open(filePath, std::ios::app | std::ios::binary);
    if (!stream) {
        std::cerr << "squadfall: cannot write the log file " << filePath << "\n";
        return;
    }
    // The sink uses stream through this. It is the last member, so it is destroyed before the
    // stream it writes to.
    sink = std::make_unique<LogSinkHandle>([this](LogLevel level, std::string_view line) {
        stream << FormatLine(level, line) << '\n';
        stream.flush();
    });
}

}  // namespace sf
