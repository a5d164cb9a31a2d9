// The analytics event logger the game reports to ("open_page_armory", "LEVEL_UP_7"):
// one named event without parameters. Logging never fails the caller.
#pragma once

#include <string_view>

namespace sf {

class Analytics {
public:
    virtual ~Analytics() = default;
    virtual void LogEvent(std::string_view name) = 0;
};

}  // namespace sf
