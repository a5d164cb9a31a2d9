/*
 * Turns a moment into whole local seconds since year one, and turns such values into decimal text
 * and back.
 */
#include "session/TimeValue.h"

#include <charconv>
#include <ctime>

namespace sf {

std::int64_t ToLocalTimeValue(std::chrono::system_clock::time_point moment) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
    std::tm local{};
    localtime_r(&seconds, &local);
    // At UTC+1, Unix second 0 gives 0 + 3600 + 62135596800 = 62135600400.
    return static_cast<std::int64_t>(seconds) + local.tm_gmtoff + kSecondsFromYearOneToUnixEpoch;
}

std::int64_t CurrentLocalTimeValue() { return ToLocalTimeValue(std::chrono::system_clock::now()); }

std::string FormatTimeValue(std::int64_t seconds) { return std::to_string(seconds); }

std::optional<std::int64_t> ParseTimeValue(std::string_view text) {
    std::int64_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first non-digit, so without the end check "12x" would read as 12.
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace sf
