// The star table, the match bonus and its caps, the five-fold pacing, the
// rewarded multiplication (2x or 5x in total, nothing for an unfinished show)
// and the free-trial offer pacing.
#include <gtest/gtest.h>

#include <set>

#include "match/MatchRewards.h"
#include "match/RewardedBonus.h"

namespace sf {
namespace {

// The score is not fixed by the star count: one star comes with score 2 for 3 kills and 1 death
// but with score 1 for 3 kills and 2 deaths, so both numbers are compared for each case.
TEST(MatchRewardsTest, StarTable) {
    struct Case {
        std::int32_t kills, deaths, stars, score;
    };
    // Cases sit in pairs around the borders: 9 kills keep three stars with 6 deaths and lose one
    // with 7, while 10 kills keep three even with 20 deaths. With 4 kills a deathless match still
    // earns two stars, not three.
    const Case cases[] = {
        {10, 20, 3, 10}, {12, 0, 3, 10},                                  // 10 or more
        {8, 1, 3, 10},   {9, 6, 3, 10},  {8, 6, 2, 5},  {9, 7, 2, 5},     // 8 or 9
        {5, 1, 3, 10},   {7, 0, 3, 10},  {6, 2, 2, 5},  {7, 9, 2, 5},     // 5 to 7
        {5, 3, 2, 5},    {5, 4, 1, 1},   {5, 2, 2, 5},                    // 5 with d >= 2
        {4, 2, 2, 5},    {4, 3, 1, 1},   {4, 0, 2, 5},                    // 4
        {3, 1, 1, 2},    {2, 0, 1, 2},   {3, 2, 1, 1},  {0, 0, 1, 1}, {1, 5, 1, 1},  // 0 to 3
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchRewards::VictoryStars(c.kills, c.deaths), (MatchRewards::StarScore{c.stars, c.score}))
            << c.kills << " kills, " << c.deaths << " deaths";
}

// The arguments run exp factor, flat exp, exp cap, coin cap. Fields not set here keep LevelInfo's
// own defaults, so a case must not depend on them.
LevelInfo Level(std::int32_t multiExp, std::int32_t bonusExp, std::int32_t maxExp, std::int32_t maxCoin) {
    LevelInfo level;
    level.MultiExp = multiExp;
    level.BonusExp = bonusExp;
    level.MaxBonusExp = maxExp;
    level.MaxBonusCoin = maxCoin;
    return level;
}

// Bonus values are written exp first, then coins. The level stands last among a case's inputs, but
// MatchBonus takes it before bk and bh.
TEST(MatchRewardsTest, BonusOfVictoryAndDefeatWithTheirCaps) {
    struct Case {
        bool isVictory;
        std::int32_t kills, headShots, bk, bh;
        LevelInfo level;
        MatchRewards::Bonus bonus;
    };
    // The third row's exp works out as (4 + 3) * 10 + 50 = 120 and its coins as ceil(3 * 3 / 2) +
    // 4 * 5 + 2 = 27. Defeats divide with the fraction dropped: the last row gives 50 / 3 = 16
    // exp, and its 2 coins show that the flat 2 is added after the halving.
    const Case cases[] = {
        {true, 0, 0, 5, 10, Level(10, 50, 500, 100), {50, 2}},
        {true, 0, 0, 5, 10, Level(10, 50, 30, 1), {30, 1}},  // both capped
        {true, 4, 3, 5, 3, Level(10, 50, 500, 100), {120, 5 + 20 + 2}},  // ceil(4.5) = 5
        {false, 3, 1, 5, 10, Level(10, 50, 500, 100), {30, 12}},  // (40 + 50) / 3, (ceil(5) + 15) / 2 + 2
        {false, 3, 1, 5, 10, Level(10, 50, 500, 10), {30, 10}},
        {false, 1, 1, 3, 3, Level(7, 0, 500, 100), {4, 4}},  // 14 / 3 = 4; (2 + 3) / 2 + 2 = 4
        {false, 0, 0, 5, 10, Level(10, 50, 500, 100), {16, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchRewards::MatchBonus(c.isVictory, c.kills, c.headShots, c.level, c.bk, c.bh), c.bonus)
            << (c.isVictory ? "victory " : "defeat ") << c.kills << "k " << c.headShots << "h";
    // A hostile remote value does not wrap around before the cap.
    EXPECT_EQ(MatchRewards::MatchBonus(true, 50, 50, Level(10, 50, 500, 100), 2'000'000'000, 2'000'000'000).coin, 100);
}

// Counter 0 is divisible by five yet must give false, so a player without a counted match gets no
// five-fold offer. The range runs one past 20 to check the step after a hit as well.
TEST(MatchRewardsTest, EveryFifthMatchOffersFiveFold) {
    for (std::int32_t counter = 0; counter <= 21; ++counter)
        EXPECT_EQ(MatchRewards::IsFiveFoldMatch(counter), counter > 0 && counter % 5 == 0) << counter;
}

TEST(RewardedBonusTest, ADoubleOrFiveFoldPaysItsMultipleInTotalAndOnlyOnce) {
    struct Case {
        std::int32_t mode, factor;
        float seconds;
    };
    // The expected wait counts 0.04 s for each of the 12 base coins on a double, but for each of
    // the 60 multiplied coins on a five-fold, plus 2 s: 2.48 s against 4.4 s.
    const Case cases[] = {{RewardedBonus::kDoubleWin, 2, 12 * 0.04f + 2},
                          {RewardedBonus::kDoubleLose, 2, 12 * 0.04f + 2},
                          {RewardedBonus::kFiveWin, 5, 60 * 0.04f + 2},
                          {RewardedBonus::kFiveLose, 5, 60 * 0.04f + 2}};
    for (const Case& c : cases) {
        RewardedBonus reward;
        reward.SetBonus({40, 12});
        reward.Request(c.mode);
        const auto outcome = reward.OnShowFinished(AdShowResult::Completed);
        // The outcome is an optional, so this has to stop the test before the lines below
        // dereference it.
        ASSERT_TRUE(outcome) << c.mode;
        EXPECT_EQ(outcome->paid, (MatchRewards::Bonus{40 * c.factor, 12 * c.factor})) << c.mode;
        EXPECT_EQ(outcome->coinsToFly, 12 * c.factor);
        EXPECT_FLOAT_EQ(outcome->secondsToNextStep, c.seconds) << c.mode;
        // Paying consumes the request. A later completion therefore finds nothing pending unless
        // Request is called again.
        EXPECT_EQ(reward.rewardMode, RewardedBonus::kNone);
        // Neither the close button nor a second report pays again: 2x in total, never 3x.
        EXPECT_FALSE(reward.PayOnce());
        // Even a fresh request after payment yields an outcome, but with an empty bonus, because
        // the paid state outlives the request.
        reward.Request(c.mode);
        EXPECT_EQ(reward.OnShowFinished(AdShowResult::Completed)->paid, (MatchRewards::Bonus{}));
    }
}

TEST(RewardedBonusTest, AnUnfinishedShowPaysNothingAndKeepsTheButtons) {
    RewardedBonus reward;
    reward.SetBonus({40, 12});
    reward.Request(RewardedBonus::kDoubleLose);
    // A skipped and a failed show both return an empty optional, which differs from an outcome
    // that pays zero: the caller gets no next step to take.
    EXPECT_FALSE(reward.OnShowFinished(AdShowResult::Skipped));
    EXPECT_FALSE(reward.OnShowFinished(AdShowResult::Failed));
    EXPECT_EQ(reward.rewardMode, RewardedBonus::kDoubleLose) << "the request stays";
    EXPECT_FALSE(reward.IsPaid());
    // Closing then pays the bonus once.
    EXPECT_EQ(reward.PayOnce(), (MatchRewards::Bonus{40, 12}));
    EXPECT_FALSE(reward.PayOnce());
    // A show reported with no request pending pays nothing.
    RewardedBonus idle;
    idle.SetBonus({1, 1});
    EXPECT_FALSE(idle.OnShowFinished(AdShowResult::Completed));
}

// A completed show can have an outcome without a payment. The mode in the outcome tells the caller
// that the rifle, not the coins, was earned.
TEST(RewardedBonusTest, TheFreeTrialShowPaysNoBonusAndZeroCoinsGoOnAtOnce) {
    RewardedBonus reward;
    reward.SetBonus({40, 12});
    reward.Request(RewardedBonus::kFreeTrial);
    const auto trial = reward.OnShowFinished(AdShowResult::Completed);
    ASSERT_TRUE(trial);
    EXPECT_EQ(trial->mode, RewardedBonus::kFreeTrial);
    EXPECT_EQ(trial->paid, (MatchRewards::Bonus{}));

    RewardedBonus noCoins;
    noCoins.SetBonus({10, 0});
    noCoins.Request(RewardedBonus::kDoubleWin);
    // Exp is still doubled from 10 to 20. With no coins to fly the fixed 2 s drop out too, so the
    // wait is exactly 0 rather than 0 * 0.04 + 2.
    const auto outcome = noCoins.OnShowFinished(AdShowResult::Completed);
    EXPECT_EQ(outcome->paid, (MatchRewards::Bonus{20, 0}));
    EXPECT_EQ(outcome->coinsToFly, 0);
    EXPECT_FLOAT_EQ(outcome->secondsToNextStep, 0);
}

// ShouldRetryLoad is not a plain query: each true answer uses up one of the three retries, so
// callers should ask once per failed load. ResetLoadRetries gives the retries back.
TEST(RewardedBonusTest, AFailedLoadIsRetriedThreeTimesAtMost) {
    RewardedBonus reward;
    EXPECT_TRUE(reward.ShouldRetryLoad());
    EXPECT_TRUE(reward.ShouldRetryLoad());
    EXPECT_TRUE(reward.ShouldRetryLoad());
    EXPECT_FALSE(reward.ShouldRetryLoad());
    reward.ResetLoadRetries();
    EXPECT_TRUE(reward.ShouldRetryLoad());
}

TEST(MatchRewardsTest, FreeTrialOfferComesAfterThreeThenFourThenFiveMatches) {
    // Both counters are passed to NextFreeTrialOffer and changed by it. An offer sets battles back
    // to 0 and raises offers, which in turn lengthens the next gap.
    std::int32_t battles = 0, offers = 0;
    const auto ownsNothing = [](std::int32_t) { return false; };
    // Picking index 0 replaces the random draw, so the result depends on the candidate list alone.
    const auto first = [](std::size_t) { return std::size_t{0}; };
    std::vector<int> offeredAfter;
    for (int match = 1; match <= 20; ++match) {
        ++battles;
        if (MatchRewards::NextFreeTrialOffer(battles, offers, ownsNothing, first)) offeredAfter.push_back(match);
    }
    // The gaps are 3, 4, 5 and 5 matches: 3, 3 + 4 = 7, 7 + 5 = 12, 12 + 5 = 17. The gap stops
    // growing at five, and the next offer would fall after match 22, beyond the loop.
    EXPECT_EQ(offeredAfter, (std::vector<int>{3, 7, 12, 17}));
    EXPECT_EQ(offers, 4);

    // Only unowned candidates are drawn.
    battles = 3;
    offers = 0;
    // Seven ids are owned, which leaves 1119. Since the picker takes index 0, getting 1119 shows
    // that owned rifles are removed before the draw and not rejected after it.
    const std::set<std::int32_t> owned{1108, 1109, 1110, 1111, 1112, 1117, 1118};
    const auto offer = MatchRewards::NextFreeTrialOffer(
        battles, offers, [&owned](std::int32_t id) { return owned.count(id) > 0; }, first);
    EXPECT_EQ(offer, std::optional<std::int32_t>(1119));

    // Owning all eight: no offer, and the count starts again each time it is reached.
    battles = 3;
    offers = 0;
    // Offers stays at 0 here, so a player who owns everything keeps the three-match gap instead of
    // moving on to four.
    EXPECT_FALSE(MatchRewards::NextFreeTrialOffer(battles, offers, [](std::int32_t) { return true; }, first));
    EXPECT_EQ(battles, 0);
    EXPECT_EQ(offers, 0);
}

}  // namespace
}  // namespace sf
