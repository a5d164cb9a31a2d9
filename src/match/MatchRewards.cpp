/*
 * Pure reward arithmetic without state of its own: callers pass in the kills, the level record and
 * the offer counters, and NextFreeTrialOffer updates those counters in place.
 */
#include "match/MatchRewards.h"

#include <algorithm>
#include <cmath>

namespace sf::MatchRewards {

// Rows run from most kills down, so each test relies on the earlier ones having failed. 8 kills
// with 5 deaths lead by 3 and earn three stars; with 6 deaths they earn two.
StarScore VictoryStars(std::int32_t k, std::int32_t d) {
    constexpr StarScore three{3, 10}, two{2, 5}, oneOfOne{1, 1}, oneOfTwo{1, 2};
    if (k >= 10) return three;
    if (k >= 8) return (d < 2 || k - d > 2) ? three : two;
    if (k >= 5 && d < 2) return three;
    if (k >= 6) return two;
    if (k == 5) return k - d > 1 ? two : oneOfOne;
    if (k == 4) return k - d > 1 ? two : oneOfOne;
    return k - d >= 2 ? oneOfTwo : oneOfOne;
}

// With 6 kills at 3 coins and 2 headshots at 5, headCoins is 5 and coinBase 23: a victory pays 25,
// a defeat 23 / 2 + 2 = 13, before the cap.
Bonus MatchBonus(bool isVictory, std::int32_t k, std::int32_t h, const LevelInfo& level, std::int32_t bk,
                 std::int32_t bh) {
    // Widened so a hostile remote value cannot overflow before the caps apply.
    const std::int64_t expBase = (std::int64_t{k} + h) * level.MultiExp + level.BonusExp;
    const std::int64_t headCoins = static_cast<std::int64_t>(std::ceil(h * static_cast<double>(bh) * 0.5));
    const std::int64_t coinBase = headCoins + std::int64_t{k} * bk;
    const std::int64_t exp = isVictory ? expBase : expBase / 3;
    const std::int64_t coin = isVictory ? coinBase + 2 : coinBase / 2 + 2;
    return {static_cast<std::int32_t>(std::min<std::int64_t>(exp, level.MaxBonusExp)),
            static_cast<std::int32_t>(std::min<std::int64_t>(coin, level.MaxBonusCoin))};
}

// Zero is excluded explicitly because 0 % 5 is also 0.
bool IsFiveFoldMatch(std::int32_t matchCounter) { return matchCounter > 0 && matchCounter % 5 == 0; }

std::int32_t MatchesBeforeOffer(std::int32_t offersShown) {
    if (offersShown <= 0) return 3;
    return offersShown == 1 ? 4 : 5;
}

std::optional<std::int32_t> NextFreeTrialOffer(std::int32_t& numberBattleCount, std::int32_t& numberShowFreeTrial,
                                               const std::function<bool(std::int32_t itemId)>& isOwned,
                                               const std::function<std::size_t(std::size_t count)>& draw) {
    if (numberBattleCount < MatchesBeforeOffer(numberShowFreeTrial)) return std::nullopt;
    // Reset even when every rifle turns out to be owned, so the next check waits for a full count
    // again.
    numberBattleCount = 0;
    std::vector<std::int32_t> candidates;
    for (const std::int32_t id : kFreeTrialRifles) {
        if (!isOwned(id)) candidates.push_back(id);
    }
    if (candidates.empty()) return std::nullopt;
    ++numberShowFreeTrial;
    // The clamp keeps a draw equal to the size inside the list.
    return candidates[std::min(draw(candidates.size()), candidates.size() - 1)];
}

}  // namespace sf::MatchRewards
