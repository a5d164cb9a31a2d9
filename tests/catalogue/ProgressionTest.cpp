/*
 * Checks the step from one level to the next and the reporting of scores to leaderboards. The
 * level check works on the caller's own variables and writes level and coins to the store, so the
 * tests look at both sides after each call. The reporting tests use a leaderboard that answers its
 * callbacks at once and keeps what it was sent as text.
 */
#include <gtest/gtest.h>

#include "ProfileTestSupport.h"
#include "base/Log.h"
#include "session/ProfileKeys.h"
#include "session/Progression.h"

namespace sf {
namespace {

// Remembers what was reported and shown.
class RecordingLeaderboard : public Leaderboard {
public:
    void Activate() override {}
    bool IsActivated() const override { return true; }
    // The callback runs before the call returns, so no test has to wait or pump a queue.
    void Authenticate(AuthenticateCallback onAuthenticated) override { onAuthenticated(true); }
    bool IsAuthenticated() const override { return true; }
    LeaderboardUser LocalUser() const override { return {}; }
    void ReportScore(std::string_view boardId, std::int64_t score, ReportScoreCallback onReported) override {
        reports.push_back(std::string(boardId) + "=" + std::to_string(score));
        onReported(false);  // the answer is ignored either way
    }
    void LoadTopScores(std::string_view, int, TopScoresCallback onLoaded) override { onLoaded(std::nullopt); }
    void ShowLeaderboardUI(std::string_view boardId) override { shown.emplace_back(boardId); }

    std::vector<std::string> reports;
    std::vector<std::string> shown;
};

LevelInfo MakeLevel(std::int32_t level, std::int32_t start, std::int32_t next, std::int32_t bonus) {
    LevelInfo info;
    info.Level = level;
    info.ExpStartLevel = start;
    info.ExpNextLevel = next;
    info.BonusLevelUp = bonus;
    info.HpMax = 100 + level;
    return info;
}

class ProgressionTest : public ::testing::Test {
protected:
    // The result refers to the fixture's fields, which is how a level check can change them
    // through a temporary. Build it anew for each call and do not keep it beyond the fixture.
    PlayerProgress Progress() { return {userLevel, userExp, userCoin, currLevelInfo}; }

    test::RefusingStore store;
    CheckedPrefs prefs{store, "device-1", test::MakeProfileTestSecrets(), 3};
    // Each span starts where the one before ends, at 40 and 105. The table must be declared before
    // currLevelInfo, which is read from it.
    const LevelInfoTable levels{
        {MakeLevel(1, 0, 40, 50), MakeLevel(2, 40, 105, 60), MakeLevel(3, 105, 200, 70)}};
    std::int32_t userLevel = 1;
    std::int32_t userExp = 0;
    std::int32_t userCoin = 100;
    LevelInfo currLevelInfo = levels.GetLevelInfo(1);
};

TEST_F(ProgressionTest, OneLevelPerCheckPaysTheLeftLevelsBonusAndTakesTheNewRecord) {
    // One short of the 40 that ends level 1.
    userExp = 39;
    EXPECT_FALSE(Progression::CheckLevelUp(prefs, levels, Progress()));
    userExp = 150;  // enough for two levels
    EXPECT_TRUE(Progression::CheckLevelUp(prefs, levels, Progress()));
    EXPECT_EQ(userLevel, 2);
    // 100 + 50, the bonus of level 1, which was left, and not the 60 of level 2. The next check
    // adds that 60 and gives 210.
    EXPECT_EQ(userCoin, 150);
    EXPECT_EQ(currLevelInfo, levels.GetLevelInfo(2));
    EXPECT_EQ(userExp, 150) << "experience is not reduced";
    EXPECT_EQ(prefs.GetInt(kUserLevel.key, 0), 2);
    EXPECT_EQ(prefs.GetInt(kUserCoin.key, 0), 150);

    EXPECT_TRUE(Progression::CheckLevelUp(prefs, levels, Progress()));
    EXPECT_EQ(userLevel, 3);
    EXPECT_EQ(userCoin, 210);
    // Level 3 ends at 200, so 150 is no longer enough.
    EXPECT_FALSE(Progression::CheckLevelUp(prefs, levels, Progress()));
}

TEST_F(ProgressionTest, AtTheLevelCapNoCheckRaisesTheLevelOrPaysAgain) {
    userLevel = Progression::kLevelCap;
    // The experience is far beyond 410000, so the span alone would allow a level up and only the
    // cap holds it back.
    currLevelInfo = MakeLevel(100, 400000, 410000, 1000);
    userExp = 999999;
    for (int check = 0; check < 3; ++check)
        EXPECT_FALSE(Progression::CheckLevelUp(prefs, levels, Progress()));
    EXPECT_EQ(userLevel, 100);
    EXPECT_EQ(userCoin, 100);
}

TEST_F(ProgressionTest, ALevelWithoutAnExperienceSpanOrARefusingStoreChangesNothing) {
    LogCapture log;
    // Without a span the threshold would be met at once and every check could pay a bonus, so such
    // a record is refused and logged.
    currLevelInfo = LevelInfo{.Level = 1};  // a missing level file
    EXPECT_FALSE(Progression::CheckLevelUp(prefs, levels, Progress()));
    EXPECT_TRUE(log.Contains("no experience span"));

    currLevelInfo = levels.GetLevelInfo(1);
    // One more than the 39 that fell short above. The store then refuses, and level, coins and
    // record must all keep their old values.
    userExp = 40;
    store.isRefusing = true;
    EXPECT_FALSE(Progression::CheckLevelUp(prefs, levels, Progress()));
    EXPECT_EQ(userLevel, 1);
    EXPECT_EQ(userCoin, 100);
    EXPECT_EQ(currLevelInfo, levels.GetLevelInfo(1));
}

TEST_F(ProgressionTest, ReportsGoToTheirBoardsAndAreDroppedWithoutAServiceOrABoard) {
    RecordingLeaderboard leaderboard;
    const Progression progression(&leaderboard, {"best_score", "top_level"});
    progression.UpdateBestScore(1234);
    progression.UpdateTopLevel(7);
    progression.ShowLeaderBoard();
    EXPECT_EQ(leaderboard.reports, (std::vector<std::string>{"best_score=1234", "top_level=7"}));
    // Showing the leaderboard opens the score board, the first of the two ids.
    EXPECT_EQ(leaderboard.shown, std::vector<std::string>{"best_score"});

    LogCapture log;
    Progression(&leaderboard, {"", ""}).UpdateBestScore(5);
    // A missing service is allowed: the report is dropped without touching the pointer.
    Progression(nullptr, {"best_score", "top_level"}).UpdateTopLevel(5);
    EXPECT_EQ(leaderboard.reports.size(), 2u);
    EXPECT_TRUE(log.Contains("board id setting is missing"));
}

}  // namespace
}  // namespace sf
