// The seven-day login reward: the panel of seven day tiles the home opens for the
// day offered, the claim that pays that day once (coins doubled after a rewarded
// video of kind 11), and the home's checks that decide which day, if any, to offer.
// Tiles are the descendants named imgCover1.., imgCollected1.., imgSellected1..,
// txtName1.., txtNameSelected1.., with the buttons btnClaim, btnClaimX2, btnClose.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/engine/Component.h"

namespace sf {

class DailyMissionHome;

inline constexpr std::int32_t kRewardKindDailyRewardX2 = 11;

struct DailyRewardDay {
    std::int32_t coins = 0;      // doubled after the video
    std::int32_t itemId = 0;     // 0: none; never doubled
    bool hasDoubleClaim = true;  // days paying an item only offer no video
};

class DailyRewardController : public Component {
public:
    static inline DailyRewardController* staticScript = nullptr;
    static DailyRewardDay Reward(std::int32_t day);

    DailyRewardController();
    ~DailyRewardController() override;
    void Awake() override { Bind(); }

    void FillAndShowData(std::int32_t numberDay);
    void OnClickClaim();
    void OnClickClaimX2();
    void OnClickClose();
    void CallHandleWhenRewardClosed(std::int32_t kind);

    // The home's delayed check at load: the first-day panel after the first match
    // left through its exit button, else `CheckDailyReward`. The day to open the
    // panel for, with the hub's flags and dates already updated; nothing otherwise.
    static std::optional<std::int32_t> CallCheckShowDailyReward();
    static std::optional<std::int32_t> OpenFirstDailyReward();
    static std::optional<std::int32_t> CheckDailyReward();

    std::int32_t rewardNumberDay = 0;
    DailyMissionHome* scriptHomeController = nullptr;

private:
    void Bind();
    void Claim(std::int32_t multiplier);
    void SetTile(const char* prefix, std::int32_t day, bool shown);
    void CloseSoon();

    bool isBound = false;
};

}  // namespace sf
