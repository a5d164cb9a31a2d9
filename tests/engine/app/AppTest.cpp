/*
 * Checks how a command line becomes options, how the frame loop ends and what a whole run leaves
 * in its log file. Parsing gives either options or an error text, and the refusal tests demand
 * both the absence of options and the presence of the text. The environment is handed in as a
 * function, and time comes from a manual clock that the loop's own wait moves on, so neither the
 * machine's settings nor real time decide the results.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ReadWholeFile.h"
#include "TemporaryFolder.h"
#include "CommandLineCases.h"
#include "app/application/AppOptions.h"
#include "app/application/Application.h"
#include "app/application/FrameLoop.h"
#include "base/Log.h"

namespace sf {
namespace {

using test::NoEnvironment;

TEST(AppOptionsTest, ParsesTheCommandLineAndRefusesBadInput) {
    // NoEnvironment offers no HOME, so a command line that is meant to pass has to name its data
    // folder.
    const auto parsed =
        ParseAppOptions({"--headless", "--seconds", "2.5", "--data-dir", "/tmp/x", "--log"}, NoEnvironment);
    ASSERT_TRUE(parsed.options);
    EXPECT_TRUE(parsed.options->isHeadless);
    EXPECT_TRUE(parsed.options->logToTerminal);
    EXPECT_DOUBLE_EQ(*parsed.options->seconds, 2.5);
    EXPECT_EQ(parsed.options->dataDir, "/tmp/x");
    EXPECT_FALSE(parsed.options->isMouseTouch);
    const auto touch = ParseAppOptions({"--touch", "--data-dir", "/tmp/x"}, NoEnvironment);
    ASSERT_TRUE(touch.options) << touch.error;
    EXPECT_TRUE(touch.options->isMouseTouch);

    // The row with --touch and --headless names a folder, and --touch passed above with that same
    // folder, so the pairing is what is refused. Other rows hold a missing value, a negative one,
    // one that is not a number and one with text after the digits.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{{"--seconds"},
                                                                                     {"--seconds", "-1"},
                                                                                     {"--seconds", "nan"},
                                                                                     {"--seconds", "3s"},
                                                                                     {"--data-dir"},
                                                                                     {"--fast"},
                                                                                     {"--touch", "--headless", "--data-dir", "/tmp/x"},
                                                                                     {}}) {
        const auto refused = ParseAppOptions(bad, NoEnvironment);  // {} fails: no HOME to default to
        // The empty row has no bad[0] to print.
        EXPECT_FALSE(refused.options) << (bad.empty() ? "(none)" : bad[0]);
        EXPECT_FALSE(refused.error.empty());
    }
}

TEST(AppOptionsTest, ABotRunsHeadlessOnAnOnlineMapInAGivenMode) {
    const auto bot =
        ParseAppOptions({"--bot", "--mode", "2", "--map", "Map_50", "--data-dir", "/tmp/b"}, NoEnvironment);
    ASSERT_TRUE(bot.options) << bot.error;
    EXPECT_TRUE(bot.options->isBot);
    // --headless is not on the command line; --bot switches it on.
    EXPECT_TRUE(bot.options->isHeadless);
    EXPECT_EQ(bot.options->botMode, 2);
    EXPECT_EQ(bot.options->mapId, "Map_50");
    const auto anyMap = ParseAppOptions({"--bot", "--data-dir", "/tmp/b"}, NoEnvironment);
    ASSERT_TRUE(anyMap.options);
    // Without --mode the mode is 1, and without --map the map id stays empty.
    EXPECT_EQ(anyMap.options->botMode, 1);
    EXPECT_TRUE(anyMap.options->mapId.empty());

    // In order: a mode that is not accepted, --mode with no value of its own, --mode without
    // --bot, a map a bot may not choose, and a screenshot from a bot that has no mission. Each row
    // names a data folder, so the lack of one is not the cause.
    for (const std::vector<std::string>& bad :
         std::vector<std::vector<std::string>>{{"--bot", "--mode", "3", "--data-dir", "/tmp/b"},
                                               {"--bot", "--mode", "--data-dir", "/tmp/b"},
                                               {"--mode", "1", "--data-dir", "/tmp/b"},
                                               {"--bot", "--map", "Map_Zombie_01", "--data-dir", "/tmp/b"},
                                               {"--bot", "--screenshot", "a.png", "--data-dir", "/tmp/b"}}) {
        const auto refused = ParseAppOptions(bad, NoEnvironment);
        EXPECT_FALSE(refused.options) << bad[1];
        EXPECT_FALSE(refused.error.empty());
    }
}

TEST(AppOptionsTest, ABotPlaysAnOfflineMissionMovingOrStandingStill) {
    const auto playing =
        ParseAppOptions({"--bot", "--mission", "101", "--data-dir", "/tmp/b"}, NoEnvironment);
    ASSERT_TRUE(playing.options) << playing.error;
    EXPECT_TRUE(playing.options->isHeadless);
    EXPECT_EQ(playing.options->missionId, 101);
    EXPECT_FALSE(playing.options->isStandingStill);
    const auto standing = ParseAppOptions(
        {"--bot", "--mission", "209", "--stand-still", "--data-dir", "/tmp/b"}, NoEnvironment);
    ASSERT_TRUE(standing.options) << standing.error;
    EXPECT_EQ(standing.options->missionId, 209);
    EXPECT_TRUE(standing.options->isStandingStill);
    const auto fast =
        ParseAppOptions({"--bot", "--mission", "101", "--fast", "--data-dir", "/tmp/b"}, NoEnvironment);
    ASSERT_TRUE(fast.options) << fast.error;
    EXPECT_TRUE(fast.options->isFast);
    const auto watched = ParseAppOptions(
        {"--bot", "--mission", "101", "--screenshot", "m.png", "--data-dir", "/tmp/b"}, NoEnvironment);
    ASSERT_TRUE(watched.options) << watched.error;
    // A screenshot needs a window, so here the flag turns off the headless running that --bot
    // brings. A bot without a mission is refused the flag instead.
    EXPECT_FALSE(watched.options->isHeadless) << "a mission bot can be watched in a window";

    // Mission numbers 99 and 1000 are out of range, and 10x fails because the whole text has to be
    // a number. --stand-still needs a mission, and a mission excludes --mode and --map. --fast
    // needs --bot and cannot be combined with a screenshot.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"--mission", "101", "--data-dir", "/tmp/b"},
             {"--bot", "--mission", "--data-dir", "/tmp/b"},
             {"--bot", "--mission", "99", "--data-dir", "/tmp/b"},
             {"--bot", "--mission", "1000", "--data-dir", "/tmp/b"},
             {"--bot", "--mission", "10x", "--data-dir", "/tmp/b"},
             {"--bot", "--stand-still", "--data-dir", "/tmp/b"},
             {"--bot", "--mission", "101", "--mode", "1", "--data-dir", "/tmp/b"},
             {"--bot", "--mission", "101", "--map", "Map_04", "--data-dir", "/tmp/b"},
             {"--fast", "--mission", "101", "--data-dir", "/tmp/b"},
             {"--fast", "--seconds", "1", "--data-dir", "/tmp/b"},
             {"--bot", "--mission", "101", "--fast", "--screenshot", "m.png", "--data-dir", "/tmp/b"}}) {
        const auto refused = ParseAppOptions(bad, NoEnvironment);
        EXPECT_FALSE(refused.options) << bad[1] << " " << bad[2];
        EXPECT_FALSE(refused.error.empty());
    }
}

TEST(AppOptionsTest, DataFolderDefaultsFollowXdg) {
    // Builds an environment with a fixed HOME and the given XDG_DATA_HOME, where null means that
    // the variable is not set.
    const auto environment = [](const char* xdg) {
        return [xdg](const char* name) -> const char* {
            if (std::string_view(name) == "HOME") return "/home/p";
            return std::string_view(name) == "XDG_DATA_HOME" ? xdg : nullptr;
        };
    };
    EXPECT_EQ(DefaultDataDir(environment("/data")), "/data/squadfall");
    EXPECT_EQ(DefaultDataDir(environment(nullptr)), "/home/p/.local/share/squadfall");
    // The XDG rules accept absolute paths only, so a relative value is treated as if it were not
    // set and the default under HOME applies.
    EXPECT_EQ(DefaultDataDir(environment("relative")), "/home/p/.local/share/squadfall");
}

// A clock the loop's wait advances, so the real-time loop runs without sleeping.
struct SteppedLoop {
    ManualClock clock;
    // The function holds this, so a copy of the struct would still advance the clock of the
    // original. Keep the struct in place, and let it outlive the engine and the loop that use its
    // clock.
    std::function<void(double)> wait = [this](double seconds) { clock.Advance(seconds); };
};

TEST(FrameLoopTest, RunsToTheTimeLimitAtTheTargetRateOrUntilQuit) {
    SteppedLoop stepped;
    Engine engine(EngineSettings{.clock = &stepped.clock});
    engine.CreateGameObject("Keeper");
    FrameLoop loop(engine, stepped.clock, stepped.wait);
    EXPECT_EQ(loop.Run(1.0), FrameLoopStop::TimeLimit);
    EXPECT_NEAR(engine.time().unscaledTime, 1.0, 1e-6);
    // Sixty waits of 1/60 s fill the second, and the frame at time zero makes 61. The margin of
    // one frame allows for rounding right at the limit.
    EXPECT_NEAR(static_cast<double>(engine.time().frameCount), 61, 1);  // 60 per second, plus the first

    std::atomic<bool> stop{true};
    // The flag is already set when the run begins, so the loop has to notice it without any time
    // limit to fall back on.
    EXPECT_EQ(loop.Run(std::nullopt, &stop), FrameLoopStop::Signal);
    // The next run has neither a limit nor a flag. The posted work is carried out by the loop
    // itself, and its Quit is what ends the run.
    engine.PostToMainThread([&] { engine.Quit(); });
    EXPECT_EQ(loop.Run(std::nullopt), FrameLoopStop::Quit);
}

TEST(ApplicationTest, FallsBackToTheEmptyStartSceneAndWritesTheLogFile) {
    // Declared first so that it is destroyed last, after the application that keeps its log inside
    // the folder.
    const test::TemporaryFolder folder{"sf-app"};
    const auto dataDir = folder.Path() / "data";
    // Unusable deployment settings: the run falls back to the empty scene and
    // reaches nothing outside this process.
    std::filesystem::create_directories(dataDir);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // application starts. The folder has to be made first, since a stream does not create one.
    std::ofstream(dataDir / "deployment.json") << "{}";
    SteppedLoop stepped;
    AppOptions options;
    options.isHeadless = true;
    options.dataDir = dataDir;
    Application application(options, &stepped.clock, stepped.wait);
    EXPECT_EQ(application.Run(), 0);
    // Read while application still exists, so the log has to be in the file by the time Run
    // returns and not just after destruction.
    const std::string log = test::ReadWholeFile(dataDir / "squadfall.log");
    EXPECT_NE(log.find("I Squadfall starting"), std::string::npos);
    // No time limit is set in this run; it ends by itself after one frame because the empty scene
    // leaves nothing to do.
    EXPECT_NE(log.find("(nothing to run) after 1 frames"), std::string::npos);

    options.seconds = 0.5;
    // A second run over the same data folder, now with a time limit, also has to exit with 0.
    EXPECT_EQ(Application(options, &stepped.clock, stepped.wait).Run(), 0);
}

}  // namespace
}  // namespace sf
