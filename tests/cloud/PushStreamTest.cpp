// The notification stream's event parser, fed the same stream cut in every way: events
// come out whole, however the bytes arrive.
#include <gtest/gtest.h>

#include "platform/notifications/PushStream.h"

namespace sf {
namespace {

TEST(PushStreamTest, EventsComeOutWholeHoweverTheBytesAreCut) {
    const std::string stream =
        ": open\n\n"
        "data: {\"a\": 1}\n\n"
        ": keep-alive\n\n"
        "data: {\"b\":\r\n"
        "data:  2}\r\n\r\n"
        "event: push\nid: 7\ndata:\n\n"
        "data: {\"c\": \"x\\ny\"}\n\n"
        "data: cut short";
    // Lines starting with a colon give no event, and neither does the last data line, since no
    // blank line ends it. Two data lines join with a newline and lose one leading space each, so
    // "data:  2}" adds " 2}". An empty data line still gives an event, the empty string.
    const std::vector<std::string> expected = {"{\"a\": 1}", "{\"b\":\n 2}", "", "{\"c\": \"x\\ny\"}"};
    // Piece size 1 parts even CR from LF; the largest size feeds the whole stream in one call.
    for (size_t piece = 1; piece <= stream.size(); ++piece) {
        EventStreamParser parser;
        std::vector<std::string> events;
        for (size_t at = 0; at < stream.size(); at += piece) {
            for (std::string& event : parser.Feed(std::string_view(stream).substr(at, piece)))
                events.push_back(std::move(event));
        }
        EXPECT_EQ(events, expected) << "pieces of " << piece;
    }
}

TEST(PushStreamTest, AnEventPastTheLimitIsDroppedAndTheNextStillArrives) {
    EventStreamParser parser;
    const std::string huge = "data: " + std::string(100 * 1024, 'x') + "\n\n";
    EXPECT_TRUE(parser.Feed(huge).empty());
    EXPECT_EQ(parser.Feed("data: ok\n\n"), std::vector<std::string>{"ok"});
}

}  // namespace
}  // namespace sf
