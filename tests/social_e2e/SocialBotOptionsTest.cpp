// The command line of a social bot: a script file, and none of the match bots' options.
#include <gtest/gtest.h>

#include "CommandLineCases.h"
#include "app/application/AppOptions.h"

namespace sf::test {
namespace {

TEST(SocialBotOptionsTest, ScriptIsForABotThatPlaysNoMatch) {
    ExpectCommandLines({
        {{"--bot", "--social", "friends.txt"}, true},
        {{"--bot", "--social", "friends.txt", "--seconds", "60", "--fast"}, true},
        {{"--social", "friends.txt"}, false},  // not a bot
        {{"--bot", "--social"}, false},
        {{"--bot", "--social", ""}, false},
        {{"--bot", "--social", "friends.txt", "--mode", "2"}, false},
        {{"--bot", "--social", "friends.txt", "--room-key", "482913"}, false},
        {{"--bot", "--social", "friends.txt", "--mission", "101"}, false},
        {{"--bot", "--social", "friends.txt", "--map", "Map_04"}, false},
    });
    const AppOptionsResult social = ParseAppOptions({"--bot", "--social", "a/b.txt", "--data-dir", "/tmp/x"}, NoEnvironment);
    ASSERT_TRUE(social.options) << social.error;
    EXPECT_EQ(social.options->socialScript, "a/b.txt");
    EXPECT_TRUE(social.options->isHeadless);
}

}  // namespace
}  // namespace sf::test
