// Tables of the game's command lines for the option tests: each line, with a data
// folder added, is accepted, or refused with a reason.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/application/AppOptions.h"

namespace sf::test {

// No environment variable is set.
inline const char* NoEnvironment(const char*) { return nullptr; }

struct CommandLineCase {
    std::vector<std::string> arguments;
    bool isAccepted;
};

inline void ExpectCommandLines(const std::vector<CommandLineCase>& cases) {
    for (const CommandLineCase& c : cases) {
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
}

}  // namespace sf::test
