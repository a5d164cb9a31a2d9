// What an online match of mode 1 or 2 pays: the star score of a victory, the
// experience and coin bonus of a victory or defeat (capped by the level
// record), which multiplied-bonus button the result shows, and the pacing of
// the free-trial rifle offer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "session/LevelInfo.h"

namespace sf::MatchRewards {

struct StarScore {
    std::int32_t stars = 1;
    std::int32_t score = 1;
    bool operator==(const StarScore&) const = default;
};
StarScore VictoryStars(std::int32_t kills, std::int32_t deaths);

struct Bonus {
    std::int32_t exp = 0;
    std::int32_t coin = 0;
    bool operator==(const Bonus&) const = default;
};
// BK and BH are the remote coin per kill and per headshot.
Bonus MatchBonus(bool isVictory, std::int32_t kills, std::int32_t headShots, const LevelInfo& level,
                 std::int32_t coinPerKill, std::int32_t coinPerHeadshot);

// True when the result offers the five-fold bonus (every 5th match), else the double.
bool IsFiveFoldMatch(std::int32_t matchCounter);

// Free-trial candidates, in order.
inline const std::vector<std::int32_t> kFreeTrialRifles{1108, 1109, 1110, 1111, 1112, 1117, 1118, 1119};
// Matches needed before an offer: 3, then 4 after one offer, then 5.
std::int32_t MatchesBeforeOffer(std::int32_t offersShown);

// After a result closes: when enough matches have ended, the count starts
// again and one unowned candidate is drawn (draw(n) gives 0..n-1); nothing
// when too few matches ended or every candidate is owned.
std::optional<std::int32_t> NextFreeTrialOffer(std::int32_t& numberBattleCount, std::int32_t& numberShowFreeTrial,
                                               const std::function<bool(std::int32_t itemId)>& isOwned,
                                               const std::function<std::size_t(std::size_t count)>& draw);

}  // namespace sf::MatchRewards
