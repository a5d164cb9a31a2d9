#include <gtest/gtest.h>

#include <string>

#include "cloudd/core/PushRelay.h"

namespace sf::cloudd {
namespace {

// A reader strips one "\r" from each line it reads; the writer takes them all, so a
// line ending "\r\r" reads back the same as one ending "\r" or none.
TEST(StreamEventTest, EveryCarriageReturnEndingALineIsDropped) {
    const struct {
        std::string payload, event;
    } cases[] = {
        {"{}", "data: {}\n\n"},
        {"a\r\nb", "data: a\ndata: b\n\n"},
        {"a\r\r\nb\r\r", "data: a\ndata: b\n\n"},
        {"a\rb\n", "data: a\rb\ndata: \n\n"},
    };
    for (const auto& [payload, event] : cases) EXPECT_EQ(MakeStreamEvent(payload), event) << payload;
}

}  // namespace
}  // namespace sf::cloudd
