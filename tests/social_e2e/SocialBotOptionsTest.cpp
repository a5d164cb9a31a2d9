// The command line of a social bot: a script file, and none of the match bots' options.
#include <gtest/gtest.h>

#include "app/application/AppOptions.h"

namespace sf::test {
namespace {

const char* NoEnvironment(const char*) { return nullptr; }

TEST(SocialBotOptionsTest, ScriptIsForABotThatPlaysNoMatch) {
    struct Case {
        std::vector<std::string> arguments;
        bool isAccepted;
    };
    const Case cases[] = {
        {{"--bot", "--social", "friends.txt"}, true},
        {{"--bot", "--social", "friends.txt", "--seconds", "60", "--fast"}, true},
        {{"--social", "friends.txt"}, false},  // not a bot
        {{"--bot", "--social"}, false},
        {{"--bot", "--social", ""}, false},
        {{"--bot", "--social", "friends.txt", "--mode", "2"}, false},
        {{"--bot", "--social", "friends.txt", "--room-key", "482913"}, false},
        {{"--bot", "--social", "friends.txt", "--mission", "101"}, false},
        {{"--bot", "--social", "friends.txt", "--map", "Map_04"}, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"--data-dir", "/tmp/x"});
        const AppOptionsResult result = ParseAppOptions(arguments, NoEnvironment);
        std::string line;
        for (const std::string& argument : c.arguments) line += argument + " ";
        EXPECT_EQ(result.options.has_value(), c.isAccepted) << line << result.error;
        if (!c.isAccepted) {
            EXPECT_FALSE(result.error.empty()) << line;
        }
    }
    const AppOptionsResult social = ParseAppOptions({"--bot", "--social", "a/b.txt", "--data-dir", "/tmp/x"}, NoEnvironment);
    ASSERT_TRUE(social.options) << social.error;
    EXPECT_EQ(social.options->socialScript, "a/b.txt");
    EXPECT_TRUE(social.options->isHeadless);
}

}  // namespace
}  // namespace sf::test
