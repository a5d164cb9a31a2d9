// Time values: seconds from year 1 on the local clock, as strict decimal text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "session/TimeValue.h"

namespace sf {
namespace {

// Sets the process time zone for one test and puts the old one back.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) previous = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~TimeZone() {
        if (previous) {
            ::setenv("TZ", previous->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    std::optional<std::string> previous;
};

TEST(TimeValue, CountsLocalSecondsFromYearOne) {
    const auto epoch = std::chrono::system_clock::from_time_t(0);
    {
        TimeZone utc("UTC0");
        EXPECT_EQ(ToLocalTimeValue(epoch), 62135596800);
        // 2026-12-22 00:00:00 UTC: 739971 days after 0001-01-01.
        EXPECT_EQ(ToLocalTimeValue(std::chrono::system_clock::from_time_t(1797897600)), 739971LL * 86400);
    }
    {
        TimeZone ahead("XST-2");  // two hours ahead of UTC
        EXPECT_EQ(ToLocalTimeValue(epoch), 62135596800 + 7200);
    }
}

TEST(TimeValue, DecimalTextRoundTripsAndRejectsAnythingElse) {
    for (const std::int64_t seconds : {std::int64_t{0}, std::int64_t{63900000000}, std::int64_t{-3600}}) {
        EXPECT_EQ(ParseTimeValue(FormatTimeValue(seconds)), seconds);
    }
    EXPECT_EQ(FormatTimeValue(63900000000), "63900000000");
    for (const char* bad : {"", " 1", "1 ", "+1", "1.5", "1e9", "0x10", "99999999999999999999", "-"}) {
        EXPECT_FALSE(ParseTimeValue(bad)) << bad;
    }
}

}  // namespace
}  // namespace sf
