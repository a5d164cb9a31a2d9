// The leaderboard service against the database core and the shipped rules: a
// device that made its user writes and reads its own entry with its token, and
// the rules refuse its writes to anyone else's.
#include "StartUpFixture.h"
#include "cloud/CloudDatabase.h"
#include "platform/leaderboard/CloudLeaderboard.h"

namespace sf::test {
namespace {

TEST_F(StartUpTest, TheCloudLeaderboardWritesOnlyThePlayersOwnEntry) {
    Launch();
    ASSERT_GT(RunUntil([&] { return log.Contains("LoadDataToHome ----->>>>"); }, 40), 0);
    const std::string userId = Pref("user_id");
    ASSERT_FALSE(Pref(kCloudAuthToken.key).empty()) << "creating the user handed the device its token";

    std::string writtenUserId = userId;
    CloudLeaderboard board(cloud, kRoot, folder.Path() / "game",
                           {[&] { return writtenUserId; }, [&] { return Pref(kCloudAuthToken.key); },
                            [] { return GameMaster::UserName(); }},
                           Poster());
    board.Activate();
    board.Authenticate({});
    std::optional<bool> reported;
    board.ReportScore("best_score", 420, [&](bool isSuccess) { reported = isSuccess; });
    RunUntil([&] { return reported.has_value(); }, 1);
    EXPECT_EQ(reported, true);

    std::optional<LeaderboardEntries> top;
    board.LoadTopScores("best_score", 10,
                        [&](const std::optional<LeaderboardEntries>& entries) { top = entries; });
    RunUntil([&] { return top.has_value(); }, 1);
    ASSERT_TRUE(top && top->size() == 1u);
    EXPECT_EQ((*top)[0].userId, userId);
    EXPECT_EQ((*top)[0].score, 420);
    EXPECT_EQ((*top)[0].name, GameMaster::UserName());

    writtenUserId = "999999";
    reported.reset();
    board.ReportScore("best_score", 1000, [&](bool isSuccess) { reported = isSuccess; });
    RunUntil([&] { return reported.has_value(); }, 1);
    EXPECT_EQ(reported, false) << "another player's entry is refused";
}

}  // namespace
}  // namespace sf::test
