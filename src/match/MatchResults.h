// The end of an online match of mode 1 or 2 as the player sees it: once the
// controller has finished the match and opened the victory or defeat panel,
// the bonus and the star score are computed (the score is added at once), the
// panel plays its script, and the close buttons pay: the single close once, or
// a double / five-fold after a rewarded video the ads service reports as
// watched to the end (the multiple replaces the single payment; a video left
// early or failed pays nothing and keeps the buttons). Then either the
// free-trial rifle offer (itself paid by a video) or the players-met list.
// It hears the rewarded placement through the hub while it lives.
#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <string>

#include "match/PlayersMet.h"
#include "match/RewardedBonus.h"
#include "platform/ads/Ads.h"
#include "platform/engine/Component.h"

namespace sf {

class GameController;
class PlayersMetList;

class MatchResults : public Component, public AdsListener {
public:
    static constexpr const char* kRewardedPlacement = "Android_Rewarded";

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void OnClickCloseWin() { Close(); }
    void OnClickCloseLose() { Close(); }
    void OnClickCloseX2Win() { AskRewarded(RewardedBonus::kDoubleWin, "view_reward_win_claimx2", false); }
    void OnClickCloseX5Win() { AskRewarded(RewardedBonus::kFiveWin, "view_reward_win_claimx5", true); }
    void OnClickCloseX2Lose() { AskRewarded(RewardedBonus::kDoubleLose, "view_reward_lose_claimx2", true); }
    void OnClickCloseX5Lose() { AskRewarded(RewardedBonus::kFiveLose, "view_reward_lose_claimx5", true); }
    void OnClickEquipFreeTrialGun();
    void OnClickNoThankFreeTrialGun();
    void OnClickHideReloadRewardAds();
    void OnClickReloadRewardAds() { OnClickHideReloadRewardAds(); }

    // ---- Ads service reports (the rewarded placement only)
    void OnAdLoaded(const std::string& placement) override;
    void OnAdFailedToLoad(const std::string& placement, const std::string& message) override;
    void OnShowFailure(const std::string& placement, const std::string& message) override;
    void OnShowComplete(const std::string& placement, AdShowCompletion completion) override;

    const RewardedBonus& reward() const { return rewardValue; }
    MatchRewards::StarScore stars() const { return starsValue; }
    bool IsShown() const { return isShown; }
    std::int32_t numberShowFreeTrial() const { return freeTrialsShown; }
    std::int32_t currFreeTrialGunRandom() const { return freeTrialRifle; }
    const std::map<std::string, bool>& listFriendOfUser() const { return friendsOfUser; }
    void SeedRandom(std::uint32_t seed) { random.seed(seed); }

private:
    void Show(GameController& controller, bool isWon);
    void Close();
    void BindButtons();
    void AskRewarded(std::int32_t mode, const char* action, bool opensReloadPanel);
    void LoadRewardedVideo();
    void PayFlying(const MatchRewards::Bonus& paid, std::int32_t coinsToFly, float secondsToNextStep);
    // CheckToShowFreeTrailOrFriendList.
    void ShowNextStep();
    void ShowFreeTrial(std::int32_t itemId);
    void ShowListFriendInRoom();
    void LoadFriendLists();
    Routine PlayScript(bool isWon);
    std::string Suffix() const { return isWon ? "Win" : "Lose"; }

    RewardedBonus rewardValue;
    MatchRewards::StarScore starsValue;
    bool isShown = false;
    bool isWon = false;
    bool isListening = false;
    bool areButtonsBound = false;
    std::int32_t freeTrialsShown = 0;
    std::int32_t freeTrialRifle = 0;
    std::map<std::string, bool> friendsOfUser;
    std::map<std::string, bool> requestsSent;
    std::mt19937 random{std::random_device{}()};
};

}  // namespace sf
