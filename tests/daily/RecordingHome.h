// The home as the daily screens see it, recording what they ask of it and paying
// coins into the hub as the real coin effects do.
#pragma once

#include <vector>

#include "session/DailyMissionHome.h"
#include "session/GameMaster.h"

namespace sf::test {

struct RecordingHome : DailyMissionHome {
    void UpdateUserCoinEffect3(std::int32_t coinNumber) override {
        flyUpCoins.push_back(coinNumber);
        GameMaster::SetUserCoin(GameMaster::UserCoin() + coinNumber);
    }
    void UpdateUserCoinEffect2(std::int32_t addCoin) override {
        topBarCoins.push_back(addCoin);
        GameMaster::SetUserCoin(GameMaster::UserCoin() + addCoin);
    }
    void UpdateUserInfoData() override { ++infoRefreshes; }
    void UpdateMissionButtonState() override { ++missionButtonRefreshes; }
    void CallShowRewardAds(std::int32_t kind) override { videoKinds.push_back(kind); }
    void AutoGotoMission(std::int32_t missionId) override { gotoMissions.push_back(missionId); }
    void EquiptFreeTrialGun(std::int32_t gunId) override {
        equippedGuns.push_back(gunId);
        GameMaster::SetItemIdRifleInUser(gunId);
    }
    void MuteBGSound() override { isMuted = true; }
    void UnMuteBGSound() override { isMuted = false; }
    void PlaySoundUpgradeItem() override { ++rewardSounds; }

    std::vector<std::int32_t> flyUpCoins, topBarCoins, videoKinds, gotoMissions, equippedGuns;
    int infoRefreshes = 0, missionButtonRefreshes = 0, rewardSounds = 0;
    bool isMuted = false;
};

}  // namespace sf::test
