// The log: every line any part of the game or a server writes goes through here, to
// every attached sink (the log file, the terminal with --log, a test's capture).
// Thread-safe; sinks are called under one lock, in the order lines arrive.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

enum class LogLevel { Info, Warning, Error };

void Log(std::string_view line);
void LogWarning(std::string_view line);
void LogError(std::string_view line);
void LogLine(LogLevel level, std::string_view line);

using LogSinkFunction = std::function<void(LogLevel, std::string_view)>;

// Attaches a sink for as long as the returned handle lives.
class LogSinkHandle {
public:
    explicit LogSinkHandle(LogSinkFunction sink);
    ~LogSinkHandle();
    LogSinkHandle(const LogSinkHandle&) = delete;
    LogSinkHandle& operator=(const LogSinkHandle&) = delete;

private:
    int id;
};

// Collects every line written while it lives; for tests that assert log lines.
class LogCapture {
public:
    LogCapture();

    std::vector<std::string> Lines() const;
    std::vector<std::string> Errors() const;
    bool Contains(std::string_view fragment) const;
    void Clear();

private:
    struct Entry {
        LogLevel level;
        std::string text;
    };
    mutable std::mutex mutex;
    std::vector<Entry> entries;
    LogSinkHandle handle;
};

}  // namespace sf
