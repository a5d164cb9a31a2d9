/*
 * Keeps one list of log sinks for the whole process and hands each line to them in the order they
 * were attached. The level functions all go through LogLine, which holds the registry's lock while
 * it calls the sinks; a handle takes the same lock to add or remove its entry. A sink must
 * therefore not log, nor create or destroy a handle, since the mutex is not recursive.
 */
#include "base/Log.h"

#include <algorithm>
#include <utility>

namespace sf {
namespace {

struct SinkRegistry {
    std::mutex mutex;
    int nextId = 1;
    std::vector<std::pair<int, LogSinkFunction>> sinks;
};

// Built on first use, so a line logged while other globals are still being set up finds a working
// registry.
SinkRegistry& Registry() {
    static SinkRegistry registry;
    return registry;
}

}  // namespace

void LogLine(LogLevel level, std::string_view line) {
    SinkRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    for (auto& [id, sink] : registry.sinks) {
        sink(level, line);
    }
}

void Log(std::string_view line) { LogLine(LogLevel::Info, line); }
void LogWarning(std::string_view line) { LogLine(LogLevel::Warning, line); }
void LogError(std::string_view line) { LogLine(LogLevel::Error, line); }

LogSinkHandle::LogSinkHandle(LogSinkFunction sink) {
    SinkRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    // Ids count up and are not handed out again, so a destructor removes just its own entry.
    id = registry.nextId++;
    registry.sinks.emplace_back(id, std::move(sink));
}

// Waits for a LogLine in progress, so once this returns the sink is no longer called and what it
// captured may go.
LogSinkHandle::~LogSinkHandle() {
    SinkRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    std::erase_if(registry.sinks, [this](const auto& entry) { return entry.first == id; });
}

// The handle is declared after the mutex and the entries, so it attaches once they exist and
// detaches before they are destroyed.
LogCapture::LogCapture()
    : handle([this](LogLevel level, std::string_view line) {
          std::lock_guard lock(mutex);
          // The view is good only during the call, so the text is copied.
          entries.push_back({level, std::string(line)});
      }) {}

std::vector<std::string> LogCapture::Lines() const {
    std::lock_guard lock(mutex);
    std::vector<std::string> lines;
    for (const Entry& entry : entries) lines.push_back(entry.text);
    return lines;
}

std::vector<std::string> LogCapture::Errors() const {
    std::lock_guard lock(mutex);
    std::vector<std::string> lines;
    for (const Entry& entry : entries) {
        if (entry.level == LogLevel::Error) lines.push_back(entry.text);
    }
    return lines;
}

bool LogCapture::Contains(std::string_view fragment) const {
    std::lock_guard lock(mutex);
    return std::any_of(entries.begin(), entries.end(),
                       [&](const Entry& entry) { return entry.text.find(fragment) != std::string::npos; });
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex);
    entries.clear();
}

}  // namespace sf
