// Analytics that only remembers the events, in order; for tests and tools.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/analytics/Analytics.h"

namespace sf {

class RecordingAnalytics : public Analytics {
public:
    void LogEvent(std::string_view name) override;
    std::vector<std::string> Events() const;
    void Clear();

private:
    mutable std::mutex mutex;
    std::vector<std::string> events;
};

}  // namespace sf
