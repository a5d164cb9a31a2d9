/*
 * Keeps one result's bonus from being paid twice: PayOnce and OnShowFinished share isPaid, and
 * SetBonus clears it together with any request left from the previous result.
 */
#include "match/RewardedBonus.h"

namespace sf {

void RewardedBonus::SetBonus(MatchRewards::Bonus bonus) {
    bonusValue = bonus;
    isPaid = false;
    rewardMode = kNone;
}

std::optional<MatchRewards::Bonus> RewardedBonus::PayOnce() {
    if (isPaid) return std::nullopt;
    isPaid = true;
    return bonusValue;
}

std::optional<RewardedBonus::Outcome> RewardedBonus::OnShowFinished(AdShowResult result) {
    if (result != AdShowResult::Completed || rewardMode == kNone) return std::nullopt;
    Outcome outcome;
    outcome.mode = rewardMode;
    // Stays 0 for a request that multiplies nothing, such as the free trial. The outcome then
    // carries only its mode, as it also does when the bonus is already paid.
    std::int32_t factor = 0;
    if (rewardMode == kDoubleWin || rewardMode == kDoubleLose) factor = 2;
    if (rewardMode == kFiveWin || rewardMode == kFiveLose) factor = 5;
    if (factor > 0 && !isPaid) {
        isPaid = true;
        outcome.paid = {bonusValue.exp * factor, bonusValue.coin * factor};
        outcome.coinsToFly = bonusValue.coin > 0 ? bonusValue.coin * factor : 0;
        // The double waits as long as its single coins would, the five-fold for all of its coins.
        const float flyingCoins = static_cast<float>(factor == 5 ? 5 * bonusValue.coin : bonusValue.coin);
        // With 50 coins a double flies 100 and waits 4 s, while a five-fold flies 250 and waits 12
        // s.
        outcome.secondsToNextStep = bonusValue.coin > 0 ? flyingCoins * 0.04f + 2.0f : 0.0f;
    }
    rewardMode = kNone;
    tryLoadAdRewardTime = 0;
    return outcome;
}

bool RewardedBonus::ShouldRetryLoad() {
    if (tryLoadAdRewardTime >= kMaxLoadRetries) return false;
    ++tryLoadAdRewardTime;
    return true;
}

}  // namespace sf
