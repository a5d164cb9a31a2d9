// A friend room across real processes: a roomd, a cloudd and four squadfall bots
// on one six-digit key. The creator picks team 1; four bare room clients of the
// test then fill team 1's colour, so the next two bots see team 1 refuse their pick
// and take team 2; the fillers leave, the creator starts once three players picked,
// a fourth bot joins the running match (team 1 has room again), and the creator
// leaves halfway, which hands the clock to the new master client. Every device's
// clock must stay within a second of every other's, and every device that stays
// must show the same team result. The game runs in real time: nothing here is timed
// but the deadlines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "MatchProcesses.h"
#include "match/BattleMaps.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/room/EnetRoomClient.h"

namespace sf::test {
namespace {

constexpr int kBattleSeconds = 26;
constexpr const char* kBotSeconds = "100";
constexpr const char* kRoomKey = "482913";
constexpr const char* kLeaveAfter = "12";
constexpr int kFillers = 4;
// A late joiner reads the clock from "T", which is up to five seconds old; the next
// correction puts it in step.
constexpr std::int64_t kSettleMilliseconds = 6000;

// "Bot: clock N at MS": the wall-clock millisecond at which each device's clock will read zero.
struct ClockSample {
    std::int64_t at = 0;
    std::int64_t zeroAt = 0;
};

std::vector<ClockSample> ClockSamples(const std::string& log) {
    std::vector<ClockSample> samples;
    const std::string prefix = "Bot: clock ";
    for (std::size_t at = log.find(prefix); at != std::string::npos; at = log.find(prefix, at + 1)) {
        long long left = 0;
        long long ms = 0;
        if (std::sscanf(log.c_str() + at, "Bot: clock %lld at %lld", &left, &ms) == 2)
            samples.push_back({ms, ms + left * 1000});
    }
    if (!samples.empty()) {
        const std::int64_t settled = samples.front().at + kSettleMilliseconds;
        std::erase_if(samples, [settled](const ClockSample& sample) { return sample.at < settled; });
    }
    return samples;
}

// The largest gap between the two devices' zero times, each sample of one against
// the other's sample nearest in time; -1 when they never overlap.
std::int64_t LargestClockGap(const std::vector<ClockSample>& one, const std::vector<ClockSample>& other) {
    std::int64_t largest = -1;
    if (other.empty()) return largest;
    for (const ClockSample& sample : one) {
        if (sample.at < other.front().at || sample.at > other.back().at) continue;
        const auto nearest = std::min_element(other.begin(), other.end(), [&](const auto& x, const auto& y) {
            return std::llabs(x.at - sample.at) < std::llabs(y.at - sample.at);
        });
        largest = std::max<std::int64_t>(largest, std::llabs(nearest->zeroAt - sample.zeroAt));
    }
    return largest;
}

// "Bot: friend room result team T: L to O" as {T, L, O}; empty when absent.
std::vector<int> Result(const std::string& log) {
    const std::size_t at = log.rfind("Bot: friend room result team ");
    int team = 0, local = 0, other = 0;
    if (at == std::string::npos || std::sscanf(log.c_str() + at, "Bot: friend room result team %d: %d to %d",
                                               &team, &local, &other) != 3)
        return {};
    return {team, local, other};
}

bool Has(const std::string& log, const std::string& text) { return log.find(text) != std::string::npos; }

// Bare room clients of the test that hold seats with team 1's colour.
class Fillers {
public:
    explicit Fillers(int port) {
        for (int i = 0; i < kFillers; ++i) {
            clients.push_back(std::make_unique<EnetRoomClient>(
                RoomServerAddress{"127.0.0.1", static_cast<std::uint16_t>(port), 5000, 10000},
                [this](std::function<void()> work) { queue.Post(std::move(work)); }));
        }
    }
    ~Fillers() {
        for (const auto& client : clients) client->Disconnect();
        queue.RunPending();
    }
    bool All(const std::function<bool(const RoomService&)>& holds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            queue.RunPending();
            if (std::all_of(clients.begin(), clients.end(),
                            [&](const auto& client) { return holds(*client); }))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    bool TakeTeamOne() {
        for (const auto& client : clients) client->Connect(kRoomGameVersion, true);
        if (!All([](const RoomService& room) { return room.State() == RoomClientState::InLobby; }))
            return false;
        for (const auto& client : clients) client->JoinRoom(kRoomKey);
        if (!All([](const RoomService& room) { return room.IsInRoom(); })) return false;
        for (const auto& client : clients) client->SetTeam(RoomTeam::Blue);
        queue.RunPending();
        return true;
    }
    bool Leave() {
        for (const auto& client : clients) client->LeaveRoom();
        return All([](const RoomService& room) { return !room.IsInRoom(); });
    }

private:
    MainThreadQueue queue;
    std::vector<std::unique_ptr<EnetRoomClient>> clients;
};

class FriendRoomMatchTest : public ::testing::Test, protected MatchProcesses {
protected:
    void SetUp() override { ASSERT_TRUE(SetBattleSeconds(kBattleSeconds)); }

    BotRun Start(const std::string& name, std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--room-key", kRoomKey, "--seconds", kBotSeconds});
        return StartBot(name, arguments);
    }
};

TEST_F(FriendRoomMatchTest, FourDevicesShareOneClockAndOneResult) {
    std::vector<BotRun> bots;
    bots.push_back(Start(
        "creator", {"--room-create", "--room-start-at", "3", "--team", "1", "--leave-after", kLeaveAfter}));
    ASSERT_TRUE(WaitForLine(bots[0], "Friend room: joined team 1")) << bots[0].ReadLog();
    Fillers fillers(roomd.port);
    ASSERT_TRUE(fillers.TakeTeamOne());
    bots.push_back(Start("second", {"--team", "1"}));
    bots.push_back(Start("third", {"--team", "1"}));
    for (std::size_t i = 1; i < 3; ++i)
        ASSERT_TRUE(WaitForLine(bots[i], "Friend room: joined team")) << bots[i].ReadLog();
    ASSERT_TRUE(fillers.Leave());
    ASSERT_TRUE(WaitForLine(bots[0], "Friend room: the match started")) << bots[0].ReadLog();
    bots.push_back(Start("late", {"--team", "1"}));

    for (BotRun& bot : bots) {
        bot.exitCode = bot.process->Wait();
        bot.log = bot.ReadLog();
        SCOPED_TRACE(bot.name);
        EXPECT_EQ(bot.exitCode, 0) << bot.log;
        EXPECT_TRUE(Has(bot.log, "Squadfall stopped (quit)")) << bot.log;
        EXPECT_TRUE(Has(bot.log, "Friend room: the match started")) << bot.log;
    }
    const BotRun &creator = bots[0], &late = bots[3];
    EXPECT_TRUE(Has(creator.log, "Bot: starts the friend room"));
    EXPECT_TRUE(Has(creator.log, "Bot: leaves the friend room"));
    for (const BotRun* joiner : {&bots[1], &bots[2]}) {
        SCOPED_TRACE(joiner->name);
        EXPECT_TRUE(Has(joiner->log, "Friend room: team 1 is full")) << joiner->log;
        EXPECT_TRUE(Has(joiner->log, "Friend room: joined team 2")) << joiner->log;
        EXPECT_FALSE(Has(joiner->log, "Bot: starts the friend room"));
    }
    EXPECT_TRUE(Has(late.log, "Friend room: joined team 1")) << "the fillers' seats were freed";

    // Taking over before the result (a device that leaves after it hands on the room, not the clock).
    int newMasters = 0;
    for (std::size_t i = 1; i < bots.size(); ++i) {
        const std::string& log = bots[i].log;
        const std::size_t takeover = log.find("Friend room: this device now keeps the room's clock");
        newMasters += takeover != std::string::npos && takeover < log.find("Friend room result");
    }
    EXPECT_EQ(newMasters, 1) << "one device takes over the clock when the creator leaves";

    // The clocks: every pair of devices, while both ran.
    std::vector<std::vector<ClockSample>> clocks;
    for (const BotRun& bot : bots) {
        clocks.push_back(ClockSamples(bot.log));
        EXPECT_FALSE(clocks.back().empty()) << bot.name << " logged no clock";
    }
    std::int64_t largest = -1;
    for (std::size_t i = 0; i < bots.size(); ++i) {
        for (std::size_t j = 0; j < bots.size(); ++j) {
            if (i == j) continue;
            const std::int64_t gap = LargestClockGap(clocks[i], clocks[j]);
            EXPECT_LE(gap, 1000) << bots[i].name << " against " << bots[j].name;
            largest = std::max(largest, gap);
        }
    }
    std::printf("largest clock gap between two devices: %lld ms\n", static_cast<long long>(largest));

    // The result: the team-2 devices agree, and the late joiner (team 1) sees it mirrored.
    const std::vector<int> second = Result(bots[1].log), third = Result(bots[2].log), last = Result(late.log);
    ASSERT_EQ(second.size(), 3u) << bots[1].log;
    EXPECT_EQ(second[0], 2);
    EXPECT_EQ(third, second);
    ASSERT_EQ(last.size(), 3u) << late.log;
    EXPECT_EQ(last, (std::vector<int>{1, second[2], second[1]}));
    EXPECT_TRUE(Result(creator.log).empty()) << "the creator left before the end";
}

}  // namespace
}  // namespace sf::test
