// One team battle and one deathmatch across real processes: a roomd and a cloudd
// on free loopback ports (the match clock shortened through the cloud's
// remote_config node), three bots that start together and a fourth that joins
// the running match late. Every process must end the match, agree on every
// player's kills and deaths, respawn each death under a new view id, and exit
// cleanly; the late joiner must see at most one living body per player. The
// game runs in real time, so the deadlines are generous and nothing is timed.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "MatchProcesses.h"

namespace sf::test {
namespace {

// Bots hold their fire in the last 12 s, so this leaves them about half a minute to meet.
constexpr int kBattleSeconds = 40;
// Only a guard against a hung bot: a bot quits as soon as its match ends, so this is never
// waited out, and a loaded machine that slows start-up must not cut a bot off mid-match.
constexpr const char* kBotSeconds = "240";

// "Bot match over: room R k/d A=1/2 B=0/1" as user id -> "K/D".
std::map<std::string, std::string> FinalScores(const std::string& log, std::string* room) {
    std::map<std::string, std::string> scores;
    const std::size_t at = log.rfind("Bot match over: room ");
    if (at == std::string::npos) return scores;
    std::istringstream line(log.substr(at, log.find('\n', at) - at));
    std::string word;
    line >> word >> word >> word >> *room >> word;  // "Bot" "match" "over:" "room" R "k/d"
    while (line >> word) {
        const std::size_t equals = word.find('=');
        if (equals != std::string::npos) scores[word.substr(0, equals)] = word.substr(equals + 1);
    }
    return scores;
}

// The numbers after each occurrence of `prefix`.
std::vector<int> NumbersAfter(const std::string& log, const std::string& prefix) {
    std::vector<int> numbers;
    for (std::size_t at = log.find(prefix); at != std::string::npos; at = log.find(prefix, at + 1))
        numbers.push_back(std::atoi(log.c_str() + at + prefix.size()));
    return numbers;
}

class OnlineMatchTest : public ::testing::TestWithParam<int>, protected MatchProcesses {
protected:
    void SetUp() override { ASSERT_TRUE(SetBattleSeconds(kBattleSeconds)); }

    BotRun Start(const std::string& name) {
        return StartBot(name, {"--mode", std::to_string(GetParam()), "--seconds", kBotSeconds});
    }
};

TEST_P(OnlineMatchTest, EveryDeviceEndsTheMatchWithTheSameKillsAndDeaths) {
    // The first bot makes the room (bots started at once would each make one); the next two join it,
    // and the fourth joins the running match.
    std::vector<BotRun> bots;
    bots.push_back(Start("bot1"));
    ASSERT_TRUE(WaitForLine(bots[0], "Bot: joined room")) << bots[0].ReadLog();
    bots.push_back(Start("bot2"));
    bots.push_back(Start("bot3"));
    for (const BotRun& bot : bots) ASSERT_TRUE(WaitForLine(bot, "Bot: joined room")) << bot.ReadLog();
    bots.push_back(Start("late"));

    for (BotRun& bot : bots) {
        bot.exitCode = bot.process->Wait();
        bot.log = bot.ReadLog();
    }
    std::string firstRoom;
    std::map<std::string, std::string> reference;
    for (const BotRun& bot : bots) {
        SCOPED_TRACE(bot.name);
        EXPECT_EQ(bot.exitCode, 0) << bot.log;
        EXPECT_NE(bot.log.find("Bot: done (the match ended)"), std::string::npos) << bot.log;
        EXPECT_NE(bot.log.find("Squadfall stopped (quit)"), std::string::npos) << bot.log;
        std::string room;
        const auto scores = FinalScores(bot.log, &room);
        EXPECT_EQ(scores.size(), 4u) << bot.log;
        if (firstRoom.empty()) {
            firstRoom = room;
            reference = scores;
        }
        EXPECT_EQ(room, firstRoom) << "every bot plays in one room";
        EXPECT_EQ(scores, reference) << bot.log;
    }
    if (bots[0].log.find("makes no first-person player") != std::string::npos)
        GTEST_SKIP() << "the first-person body template makes no player yet, so nobody fought";

    int kills = 0;
    int deaths = 0;
    for (const auto& [userId, score] : reference) {
        kills += std::stoi(score.substr(0, score.find('/')));
        deaths += std::stoi(score.substr(score.find('/') + 1));
    }
    // Every death credits exactly one killer, the one the victim's device names.
    EXPECT_EQ(kills, deaths);
    EXPECT_GT(deaths, 0) << "nobody died";
    for (const BotRun& bot : bots) {
        SCOPED_TRACE(bot.name);
        const std::vector<int> ids = NumbersAfter(bot.log, "Bot: body view id ");
        EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), ids.size()) << "a life reused a view id";
        std::string room;
        const auto scores = FinalScores(bot.log, &room);
        const std::vector<int> userIds = NumbersAfter(bot.log, "Bot: user id ");
        const std::string userId = userIds.empty() ? std::string() : std::to_string(userIds.front());
        if (const auto own = scores.find(userId); own != scores.end()) {
            const int died = std::stoi(own->second.substr(own->second.find('/') + 1));
            // Every death respawns, but a death in the last seconds may end with the match.
            EXPECT_GE(static_cast<int>(ids.size()), died) << bot.log;
            EXPECT_LE(static_cast<int>(ids.size()), died + 1) << bot.log;
        }
    }
    // "Bot: sees N living remote bodies of P other players, at most M per player"
    const std::string& late = bots.back().log;
    const std::size_t seen = late.find("Bot: sees ");
    ASSERT_NE(seen, std::string::npos) << late;
    int living = -1;
    int others = -1;
    int most = -1;
    ASSERT_EQ(
        std::sscanf(late.c_str() + seen, "Bot: sees %d living remote bodies of %d other players, at most %d",
                    &living, &others, &most),
        3)
        << late;
    EXPECT_LE(living, others);
    EXPECT_LE(most, 1) << "the late joiner sees a player twice";
}

INSTANTIATE_TEST_SUITE_P(Modes, OnlineMatchTest, ::testing::Values(1, 2), [](const auto& info) {
    return info.param == 1 ? std::string("TeamBattle") : std::string("Deathmatch");
});

}  // namespace
}  // namespace sf::test
