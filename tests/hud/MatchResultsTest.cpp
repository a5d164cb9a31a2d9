// The end of a match on a device: the result is computed once the victory
// panel opens, the star score is added at once, and the close button pays the
// bonus exactly once.
#include <gtest/gtest.h>

#include "MatchDevices.h"
#include "match/GameController.h"
#include "match/MatchResults.h"
#include "platform/engine/GameObject.h"
#include "session/GameMaster.h"

namespace sf::test {
namespace {

TEST(MatchResultsTest, AVictoryAddsItsScoreAtOnceAndTheClosePaysTheBonusOnce) {
    MatchDevices match;
    MatchDevice& a = match.JoinAndLoad();
    a.Activate();
    auto* results = a.controller->gameObject().AddComponent<MatchResults>();
    match.Run(0.1f);
    a.controller->OnClickStartBattle();
    const std::int32_t scoreBefore = GameMaster::UserScore();
    const std::int32_t coinBefore = GameMaster::UserCoin();
    const std::int32_t expBefore = GameMaster::UserExp();
    match.Run(217.0f, 0.1f);
    ASSERT_EQ(a.controller->gameStatus, GameController::kStatusFinished);
    ASSERT_TRUE(results->IsShown());
    // 0 kills, 0 deaths, 0 headshots: one star, score 1, the level's bonus exp and 2 coins (capped).
    const LevelInfo level = GameMaster::CurrLevelInfo();
    const MatchRewards::Bonus expected = MatchRewards::MatchBonus(true, 0, 0, level, 0, 0);
    EXPECT_EQ(expected.coin, std::min(2, level.MaxBonusCoin));
    EXPECT_EQ(results->stars(), (MatchRewards::StarScore{1, 1}));
    EXPECT_EQ(GameMaster::UserScore(), scoreBefore + 1);
    EXPECT_EQ(results->reward().bonus(), expected);
    EXPECT_EQ(GameMaster::UserCoin(), coinBefore) << "nothing is paid before the close";
    results->OnClickCloseWin();
    results->OnClickCloseWin();
    EXPECT_EQ(GameMaster::UserCoin(), coinBefore + expected.coin);
    EXPECT_EQ(GameMaster::UserExp(), expBefore + expected.exp);
    // Later frames do not show (or score) the same result again.
    match.Run(1.0f);
    EXPECT_EQ(GameMaster::UserScore(), scoreBefore + 1);
}

}  // namespace
}  // namespace sf::test
