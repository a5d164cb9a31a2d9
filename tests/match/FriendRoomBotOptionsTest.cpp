// The command line of a friend-room bot: what is accepted, and what is refused with a reason.
#include <gtest/gtest.h>

#include "CommandLineCases.h"
#include "app/application/AppOptions.h"

namespace sf::test {
namespace {

// Runs a table of command lines through the parser, each with whether it must be accepted, then
// reads back the fields of one full command line. Near misses mark the limits: key 100000 passes
// and 048291 does not, team 2 passes and 3 does not, a start at 4 passes while 0 and 12 are
// refused.
TEST(FriendRoomBotOptionsTest, KeysAndRoomOptionsAreCheckedBeforeTheRun) {
    ExpectCommandLines({
        {{"--bot", "--room-key", "482913"}, true},
        {{"--bot", "--room-key", "100000", "--room-create", "--room-start-at", "4", "--team", "2",
          "--leave-after", "12.5"},
         true},
        {{"--bot", "--room-key", "48291"}, false},   // five digits
        {{"--bot", "--room-key", "048291"}, false},  // below 100000
        {{"--bot", "--room-key", "48291x"}, false},
        {{"--bot", "--room-key"}, false},
        {{"--room-key", "482913"}, false},  // not a bot
        {{"--bot", "--mode", "1", "--room-key", "482913"}, false},
        {{"--bot", "--room-create"}, false},  // no key
        {{"--bot", "--team", "2"}, false},
        {{"--bot", "--room-key", "482913", "--team", "3"}, false},
        {{"--bot", "--room-key", "482913", "--room-start-at", "0"}, false},
        {{"--bot", "--room-key", "482913", "--room-start-at", "12"}, false},
        {{"--bot", "--room-key", "482913", "--leave-after", "-1"}, false},
    });
    // The start count 3 and the team 2 differ, so two swapped fields would show.
    const AppOptionsResult full =
        ParseAppOptions({"--bot", "--room-key", "482913", "--room-create", "--room-start-at", "3", "--team",
                         "2", "--leave-after", "12", "--data-dir", "/tmp/x"},
                        NoEnvironment);
    // Must stop the test on failure, as the lines below dereference the options.
    ASSERT_TRUE(full.options) << full.error;
    EXPECT_EQ(full.options->roomKey, "482913");
    EXPECT_TRUE(full.options->isRoomCreator);
    EXPECT_EQ(full.options->roomStartAt, 3);
    EXPECT_EQ(full.options->roomTeam, 2);
    EXPECT_DOUBLE_EQ(full.options->leaveAfterSeconds, 12.0);
    // No argument above asks for this; it has to follow from the others.
    EXPECT_TRUE(full.options->isHeadless);
}

}  // namespace
}  // namespace sf::test
