/*
 * Turns a match result into a timed script without playing it: each function returns steps in time
 * order, and the caller does the showing. Victory carries one running clock through stars, exp and
 * coins, so a longer count pushes everything after it back.
 */
#include "match/ResultPresentation.h"

#include "match/MatchRewards.h"

namespace sf::ResultPresentation {

namespace {

constexpr double kCountStep = 0.03;
// A hostile or broken bonus must not make a panel count for hours.
constexpr std::int32_t kMostCountedSteps = 10000;

// Advances the caller's clock past the count. A total of 0 or less adds no step and no time. A
// total of 25000 gives 10000 steps, and the last one shows 25000 instead of 10000.
void CountUp(std::vector<ResultStep>& steps, double& at, ResultStep::Kind kind, std::int32_t total) {
    const std::int32_t last = total > kMostCountedSteps ? kMostCountedSteps : total;
    for (std::int32_t value = 1; value <= last; ++value) {
        steps.push_back({at, kind, value == last ? total : value});
        at += kCountStep;
    }
}

}  // namespace

std::vector<ResultStep> Victory(std::int32_t stars, std::int32_t bonusExp, std::int32_t bonusCoin,
                                std::int32_t matchCounter) {
    std::vector<ResultStep> steps;
    double at = 1.5;
    bool isAllStars = true;
    // Two stars appear at 2.3 s and 3.3 s, and the exp starts at 4.2 s. With three, the last comes
    // at 4.3 s and the exp at 5.2 s.
    for (std::int32_t star = 1; star <= 3; ++star) {
        if (stars < star) {
            at += 0.7;
            isAllStars = false;
            break;
        }
        at += 0.8;
        steps.push_back({at, ResultStep::Kind::ShowStar, star});
        at += 0.2;
    }
    if (isAllStars) at += 0.7;
    CountUp(steps, at, ResultStep::Kind::ShowExp, bonusExp);
    at += 0.5;
    CountUp(steps, at, ResultStep::Kind::ShowCoin, bonusCoin);
    at += 0.8;
    steps.push_back({at, ResultStep::Kind::ShowButtons, 0, MatchRewards::IsFiveFoldMatch(matchCounter)});
    return steps;
}

std::vector<ResultStep> Defeat(std::int32_t bonusExp, std::int32_t bonusCoin, std::int32_t matchCounter) {
    return {{0, ResultStep::Kind::ShowExp, bonusExp},
            {0, ResultStep::Kind::ShowCoin, bonusCoin},
            {2, ResultStep::Kind::ShowButtons, 0, MatchRewards::IsFiveFoldMatch(matchCounter)}};
}

}  // namespace sf::ResultPresentation
