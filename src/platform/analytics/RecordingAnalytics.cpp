/*
 * Keeps the events in one list behind a mutex; Events returns a copy, so later logging cannot
 * change a caller's result.
 */
#include "platform/analytics/RecordingAnalytics.h"

namespace sf {

void RecordingAnalytics::LogEvent(std::string_view name) {
    std::lock_guard lock(mutex);
    events.emplace_back(name);
}

std::vector<std::string> RecordingAnalytics::Events() const {
    std::lock_guard lock(mutex);
    return events;
}

void RecordingAnalytics::Clear() {
    std::lock_guard lock(mutex);
    events.clear();
}

}  // namespace sf
