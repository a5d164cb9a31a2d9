// The profile's time values: whole seconds since 0001-01-01 00:00 on the device's
// local clock (the calendar's "ticks" divided by 10,000,000), stored as decimal text.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sf {

// Seconds from 0001-01-01 to 1970-01-01 in the proleptic Gregorian calendar.
inline constexpr std::int64_t kSecondsFromYearOneToUnixEpoch = 62135596800;

// The clock the hub reads "now" from; tests pass a fixed one.
using LocalClock = std::function<std::int64_t()>;

// The local wall time of a moment, in the time-value scale.
std::int64_t ToLocalTimeValue(std::chrono::system_clock::time_point moment);
std::int64_t CurrentLocalTimeValue();

std::string FormatTimeValue(std::int64_t seconds);
// Strict invariant decimal (optional "-", digits only); empty when unreadable.
std::optional<std::int64_t> ParseTimeValue(std::string_view text);

}  // namespace sf
