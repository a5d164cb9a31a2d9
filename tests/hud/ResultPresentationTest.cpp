// The result panels' script: when the stars show, how the numbers count up,
// and when which buttons appear.
#include <gtest/gtest.h>

#include <algorithm>

#include "match/ResultPresentation.h"

namespace sf {
namespace {

using Kind = ResultStep::Kind;

std::vector<double> StarTimes(const std::vector<ResultStep>& steps) {
    std::vector<double> times;
    for (const ResultStep& step : steps)
        if (step.kind == Kind::ShowStar) times.push_back(step.atSeconds);
    return times;
}

TEST(ResultPresentationTest, StarsThenCountsThenButtons) {
    struct Case {
        std::int32_t stars;
        std::vector<double> starTimes;
        double expStart;
    };
    // 1.5 s, each star 0.8 s in and 0.2 s after; 0.7 s after the last star or for the missing one.
    const Case cases[] = {{1, {2.3}, 1.5 + 1.0 + 0.7},
                          {2, {2.3, 3.3}, 1.5 + 2.0 + 0.7},
                          {3, {2.3, 3.3, 4.3}, 1.5 + 3.0 + 0.7}};
    for (const Case& c : cases) {
        const auto steps = ResultPresentation::Victory(c.stars, 3, 2, 4);
        const auto times = StarTimes(steps);
        ASSERT_EQ(times.size(), c.starTimes.size()) << c.stars;
        for (std::size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], c.starTimes[i], 1e-9) << c.stars;
        std::vector<std::pair<Kind, std::int32_t>> counted;
        for (const ResultStep& step : steps)
            if (step.kind != Kind::ShowStar) counted.push_back({step.kind, step.value});
        const std::vector<std::pair<Kind, std::int32_t>> expected{{Kind::ShowExp, 1},  {Kind::ShowExp, 2},
                                                                 {Kind::ShowExp, 3},  {Kind::ShowCoin, 1},
                                                                 {Kind::ShowCoin, 2}, {Kind::ShowButtons, 0}};
        EXPECT_EQ(counted, expected);
        const auto firstExp = std::find_if(steps.begin(), steps.end(), [](const ResultStep& s) { return s.kind == Kind::ShowExp; });
        EXPECT_NEAR(firstExp->atSeconds, c.expStart, 1e-9) << c.stars;
        // exp 1..3 every 0.03 s, 0.5 s, coins 1..2, 0.8 s.
        EXPECT_NEAR(steps.back().atSeconds, c.expStart + 3 * 0.03 + 0.5 + 2 * 0.03 + 0.8, 1e-9) << c.stars;
    }
}

TEST(ResultPresentationTest, FiveFoldEveryFifthMatchAndDefeatWaitsTwoSeconds) {
    EXPECT_TRUE(ResultPresentation::Victory(1, 1, 1, 10).back().isFiveFold);
    EXPECT_FALSE(ResultPresentation::Victory(1, 1, 1, 11).back().isFiveFold);
    const auto defeat = ResultPresentation::Defeat(30, 12, 5);
    ASSERT_EQ(defeat.size(), 3u);
    EXPECT_EQ(defeat[0].value, 30);
    EXPECT_EQ(defeat[1].value, 12);
    EXPECT_DOUBLE_EQ(defeat[2].atSeconds, 2);
    EXPECT_TRUE(defeat[2].isFiveFold);
    // Zero bonus counts nothing; a huge one is cut short but ends on its number.
    const auto none = ResultPresentation::Victory(3, 0, 0, 1);
    EXPECT_EQ(none.size(), 4u);
    const auto huge = ResultPresentation::Victory(3, 2'000'000'000, 0, 1);
    EXPECT_LT(huge.size(), 10100u);
    EXPECT_EQ(huge[huge.size() - 2].value, 2'000'000'000);
}

}  // namespace
}  // namespace sf
