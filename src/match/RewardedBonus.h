// The pending rewarded-video request of a result panel (rewardMode) and what a
// finished show pays. A completed show of a double pays 2x the bonus in total
// and of a five-fold 5x: the multiplied amount replaces the single payment and
// each bonus is paid once, whichever button pays it. A show that does not
// complete pays nothing and keeps the request, so the buttons stay.
#pragma once

#include <cstdint>
#include <optional>

#include "match/MatchRewards.h"

namespace sf {

enum class AdShowResult { Completed, Skipped, Failed };

class RewardedBonus {
public:
    static constexpr std::int32_t kNone = 0;
    static constexpr std::int32_t kDoubleWin = 1;
    static constexpr std::int32_t kDoubleLose = 2;
    static constexpr std::int32_t kFiveWin = 3;
    static constexpr std::int32_t kFiveLose = 5;
    static constexpr std::int32_t kFreeTrial = 10;
    static constexpr std::int32_t kMaxLoadRetries = 3;

    // A new result with its bonus; nothing is paid yet.
    void SetBonus(MatchRewards::Bonus bonus);
    MatchRewards::Bonus bonus() const { return bonusValue; }
    bool IsPaid() const { return isPaid; }

    // A close button without an ad: the bonus once, or nothing when already paid.
    std::optional<MatchRewards::Bonus> PayOnce();
    // A multiplied button asks for the ad.
    void Request(std::int32_t mode) { rewardMode = mode; }
    std::int32_t rewardMode = kNone;

    struct Outcome {
        std::int32_t mode = kNone;           // the request the show answered
        MatchRewards::Bonus paid;            // added to the profile now
        std::int32_t coinsToFly = 0;         // multiplied coins shown flying
        float secondsToNextStep = 0;         // before the free trial or players-met list
    };
    // The ads service's report for the rewarded placement; nothing when the
    // show did not complete or no request was pending.
    std::optional<Outcome> OnShowFinished(AdShowResult result);

    // Rewarded ad loading: true when a failed load may ask again (at most three times).
    bool ShouldRetryLoad();
    void ResetLoadRetries() { tryLoadAdRewardTime = 0; }
    std::int32_t tryLoadAdRewardTime = 0;

private:
    MatchRewards::Bonus bonusValue;
    bool isPaid = false;
};

}  // namespace sf
