// Mission 101 across real processes on a loopback cloudd: a bot that plays
// clears it from the board, and a second process on the same data folder finds
// its stars, its reward and both progress keys; a bot that stands still loses
// and is paid nothing. The bots run with --fast (game time up to eight times
// real time); the deadlines are generous and nothing is timed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "CloudServerProcess.h"
#include "LocalCloudDeployment.h"
#include "ReadWholeFile.h"
#include "TemporaryFolder.h"

namespace sf::test {
namespace {

constexpr const char* kOperatorToken = "mission-e2e-operator-token-0123456789";
// Game seconds for start-up, the mission and the way home (about 80 when all goes well).
constexpr const char* kBotSeconds = "600";
constexpr auto kProgressDeadline = std::chrono::seconds(60);
// Mission 101's first-clear reward per star (its BonusGoldUnlock and BonusExpUnlock).
constexpr int kUnlockRewardPerStar = 40;

struct Progress {
    int unlock = -1;
    std::string scores;
    int coins = -1;
    int exp = -1;
};

// "Bot mission progress WHEN: unlock U scores S coins C exp E", the last one logged.
std::optional<Progress> ReadProgress(const std::string& log, const std::string& when) {
    const std::regex line("Bot mission progress " + when +
                          R"(: unlock (\d+) scores (\S+) coins (\d+) exp (\d+))");
    std::optional<Progress> last;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
        last = Progress{std::stoi((*it)[1]), (*it)[2], std::stoi((*it)[3]), std::stoi((*it)[4])};
    return last;
}

struct Outcome {
    std::string result;  // "cleared" or "lost"
    int stars = -1;
    int coins = -1;
    int exp = -1;
};

std::optional<Outcome> ReadOutcome(const std::string& log) {
    const std::regex line(
        R"(Bot mission over: mission 101 (cleared|lost) stars (\d+) bonus coins (\d+) exp (\d+))");
    std::smatch match;
    if (!std::regex_search(log, match, line)) return std::nullopt;
    return Outcome{match[1], std::stoi(match[2]), std::stoi(match[3]), std::stoi(match[4])};
}

class MissionBotTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(cloudd.IsRunning()) << "cloudd did not report its port"; }

    std::unique_ptr<ChildProcess> Start(const std::string& name, std::vector<std::string> extra) {
        const std::filesystem::path run = folder.Path() / name;
        if (!std::filesystem::exists(run / "deployment.json"))
            WriteDeploymentForCloud(run, std::to_string(cloudd.Port()));
        std::vector<std::string> arguments{SQUADFALL_BINARY, "--bot",     "--mission",  "101",       "--fast",
                                           "--seconds",      kBotSeconds, "--data-dir", run.string()};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        auto process =
            std::make_unique<ChildProcess>(arguments, run / ("stdout-" + std::to_string(++runs) + ".log"));
        EXPECT_TRUE(process->IsStarted());
        return process;
    }

    std::string Log(const std::string& name) const {
        return ReadWholeFile(folder.Path() / name / "squadfall.log");
    }

    TemporaryFolder folder{"squadfall-mission-e2e"};
    CloudServerProcess cloudd{CLOUDD_BINARY, folder.Path(), kOperatorToken};
    int runs = 0;
};

TEST_F(MissionBotTest, APlayingBotClearsAndKeepsItsProgressAStandingBotLosesAndIsNotPaid) {
    auto player = Start("player", {});
    auto standing = Start("standing", {"--stand-still"});
    EXPECT_EQ(player->Wait(), 0);
    EXPECT_EQ(standing->Wait(), 0);

    const std::string played = Log("player");
    const auto before = ReadProgress(played, "before");
    const auto outcome = ReadOutcome(played);
    const auto after = ReadProgress(played, "after");
    ASSERT_TRUE(before && outcome && after) << played;
    EXPECT_NE(played.find("Bot: done (the mission ended)"), std::string::npos) << played;
    EXPECT_EQ(before->unlock, 101);
    EXPECT_EQ(before->scores, "101:0");
    ASSERT_EQ(outcome->result, "cleared") << played;
    ASSERT_GE(outcome->stars, 1);
    ASSERT_LE(outcome->stars, 3);
    EXPECT_EQ(outcome->coins, kUnlockRewardPerStar * outcome->stars);
    EXPECT_EQ(outcome->exp, kUnlockRewardPerStar * outcome->stars);
    EXPECT_EQ(after->unlock, 102);
    EXPECT_EQ(after->scores, "101:" + std::to_string(outcome->stars));
    EXPECT_EQ(after->coins, before->coins + outcome->coins);
    EXPECT_GE(after->exp, before->exp + outcome->exp);

    // The same folder in a new process: the board reads what the clear stored.
    auto restarted = Start("player", {});
    const auto deadline = std::chrono::steady_clock::now() + kProgressDeadline;
    std::optional<Progress> reread;
    while (!reread && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const std::string log = Log("player");
        if (log.size() > played.size()) reread = ReadProgress(log.substr(played.size()), "before");
    }
    restarted->Stop();
    ASSERT_TRUE(reread) << Log("player");
    EXPECT_EQ(reread->unlock, 102);
    EXPECT_EQ(reread->scores, after->scores);
    // The home may pay a level-up bonus on its way back; nothing is ever taken.
    EXPECT_GE(reread->coins, after->coins);
    EXPECT_GE(reread->exp, after->exp);

    const std::string stood = Log("standing");
    const auto standingBefore = ReadProgress(stood, "before");
    const auto lost = ReadOutcome(stood);
    const auto standingAfter = ReadProgress(stood, "after");
    ASSERT_TRUE(standingBefore && lost && standingAfter) << stood;
    EXPECT_EQ(lost->result, "lost");
    EXPECT_EQ(lost->stars, 0);
    EXPECT_EQ(lost->coins, 0);
    EXPECT_EQ(lost->exp, 0);
    EXPECT_EQ(standingAfter->unlock, 101);
    EXPECT_EQ(standingAfter->scores, "101:0");
    EXPECT_EQ(standingAfter->coins, standingBefore->coins);
    EXPECT_EQ(standingAfter->exp, standingBefore->exp);
}

}  // namespace
}  // namespace sf::test
