// What the daily screens (mission board, reward wheel, seven-day reward) ask of the
// home scene: its coin effects, top bar, rewarded videos, page jumps and music.
// The home controller implements it and hands itself to the screens; without one
// the screens still pay, straight into the hub's balance.
#pragma once

#include <cstdint>

namespace sf {

class DailyMissionHome {
public:
    virtual ~DailyMissionHome() = default;
    // Adds coins with the fly-up effect (mission board and wheel).
    virtual void UpdateUserCoinEffect3(std::int32_t coinNumber) = 0;
    // Adds coins with the flight to the top bar (seven-day reward).
    virtual void UpdateUserCoinEffect2(std::int32_t addCoin) = 0;
    virtual void UpdateUserInfoData() = 0;
    virtual void UpdateMissionButtonState() = 0;
    // A rewarded video paying `kind`; the home calls the screen back when it completes.
    virtual void CallShowRewardAds(std::int32_t kind) = 0;
    virtual void AutoGotoMission(std::int32_t missionId) = 0;
    virtual void EquiptFreeTrialGun(std::int32_t gunId) = 0;
    virtual void MuteBGSound() = 0;
    virtual void UnMuteBGSound() = 0;
    // The reward sound.
    virtual void PlaySoundUpgradeItem() = 0;
};

// The reward wheel as the mission board drives it (`DailyRewardSpin` in the home).
class DailyMissionWheel {
public:
    virtual ~DailyMissionWheel() = default;
    virtual void InitState() = 0;
    virtual void RespinAfterWatchAds() = 0;
};

}  // namespace sf
