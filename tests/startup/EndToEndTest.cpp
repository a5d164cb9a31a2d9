// The real executables: a cloudd on a free loopback port, and squadfall run
// headless twice on one fresh data folder, first as a new player, then as a
// returning one. The game runs in real time, so each run lasts its --seconds.
#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "CloudServerProcess.h"
#include "LocalCloudDeployment.h"
#include "ReadWholeFile.h"
#include "TemporaryFolder.h"

namespace sf::test {
namespace {

TEST(EndToEnd, AFreshInstallAndAReturningPlayerReachHomeThroughARealCloud) {
#ifndef CLOUDD_BINARY
    GTEST_SKIP() << "cloudd is not part of this build";
#else
    TemporaryFolder folder{"squadfall-startup"};
    const CloudServerProcess cloudd(CLOUDD_BINARY, folder.Path(), "operator-token-unused");
    ASSERT_TRUE(cloudd.IsRunning()) << "cloudd did not report its port";
    const std::string port = std::to_string(cloudd.Port());

    const std::filesystem::path game = folder.Path() / "game";
    WriteDeploymentForCloud(game, port);

    const auto run = [&](const char* seconds, const std::string& name) {
        const std::filesystem::path output = folder.Path() / (name + ".out");
        ChildProcess squadfall(
            {SQUADFALL_BINARY, "--headless", "--seconds", seconds, "--log", "--data-dir", game.string()},
            output);
        EXPECT_TRUE(squadfall.IsStarted());
        EXPECT_EQ(squadfall.Wait(), 0);
        return ReadWholeFile(output);
    };

    const std::string first = run("10", "first");
    for (const char* line :
         {"Create new user or restore user exit", "Headless run: the gender panel picks male", "Login Sucess",
          "LoadDataToHome ----->>>>", "Home scene loaded"}) {
        EXPECT_NE(first.find(line), std::string::npos) << line << "\n" << first;
    }
    const std::string second = run("7", "second");
    EXPECT_NE(second.find("Load home scene when user exited"), std::string::npos) << second;
    EXPECT_EQ(second.find("Create new user"), std::string::npos) << second;
    EXPECT_NE(second.find("Home scene loaded"), std::string::npos) << second;
#endif
}

}  // namespace
}  // namespace sf::test
