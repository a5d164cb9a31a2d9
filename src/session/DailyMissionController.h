// The daily mission board of the home scene: one row per mission of the day's set
// in stored order, the activity points and the wheel box, the claim panel that pays
// a finished mission (doubled after a rewarded video) and the panel that pays the
// wheel's prize. A claim pays only when it turns a completed mission into a claimed
// one, and a wheel prize pays once, so repeated taps or reports never pay twice.
// Widgets are the descendants named like the fields below.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace sf {

class Button;
class DailyMissionHome;
class DailyMissionItem;
class DailyMissionWheel;
class Image;
class Label;

// Reward kinds of the board's rewarded videos.
inline constexpr std::int32_t kRewardKindWheelRespin = 21;
inline constexpr std::int32_t kRewardKindWheelPrizeX2 = 22;
inline constexpr std::int32_t kRewardKindMissionX2 = 23;

// The wheel's prizes by segment: coins paid (doubled after a kind-22 video), and
// segment 4's loaned gun.
inline constexpr std::int32_t kWheelPrizeCoins[6] = {20, 25, 20, 30, 30, 35};
inline constexpr std::int32_t kWheelGunSegment = 4;
inline constexpr std::int32_t kWheelTrialGun = 1109;
inline constexpr std::int32_t kWheelTrialGunWhenOwned = 1111;

class DailyMissionController : public Component {
public:
    static inline DailyMissionController* staticScript = nullptr;

    DailyMissionController();
    ~DailyMissionController() override;
    void Awake() override;

    // Called by the home when it opens the board (`forceReload` after a new day).
    void InitDataToShow(bool forceReload);
    static void UpdateAllState();
    static void DoMission(std::int32_t mId);
    static void ShowFormClaimReward(DailyMissionItem* script, std::int32_t missionId, std::int32_t activity,
                                    std::int32_t exp, std::int32_t gold);
    // Called by the wheel.
    static void ShowReward(std::int32_t rewardIndex);
    static void HideBox();
    // Called by the home when a rewarded video of kind 21, 22 or 23 completed.
    void CallHandleWhenRewardClosed(std::int32_t type);

    void OnClickClose();
    void OnClickClaimAll();
    void OnClickCreateNewMission();
    void OnClickShowBox();
    void OnClickClaimReward();
    void OnClickClaimRewardx2();
    void OnClickClaimDailyReward();
    void OnClickClaimDailyRewardX2();
    void OnClickCloseClaimDailyReward();

    // The trial gun segment 4 lends: 1111 when 1109 is owned.
    static std::int32_t WheelTrialGun();
    // The wheel on `PanelLuckySlot`, or the one the home handed over.
    DailyMissionWheel* Wheel();
    const std::vector<DailyMissionItem*>& Rows() const { return rows; }

    // The object file each row is built from; empty builds bare rows (headless).
    std::string rowTemplatePath = "UI/Daily/DailyMissionRow";
    // Canvas units from one row's top to the next.
    float rowSpacing = 46;
    DailyMissionHome* scriptHomeController = nullptr;
    DailyMissionWheel* scriptDailyRewardSpin = nullptr;

    bool dataLoaded = false;
    std::int32_t bonusRewardIndex = -1;
    std::int32_t currDailyMissionId = 0;
    std::int32_t currActivityReward = 0;
    std::int32_t currExpReward = 0;
    std::int32_t currGoldReward = 0;
    DailyMissionItem* scriptCurrDailyMissionItem = nullptr;

    Transform* ListDailyMissinContainer = nullptr;
    Image* imgActivityProgressBar = nullptr;
    Label* txtActivityPoint = nullptr;
    GameObject* bonusBox = nullptr;
    GameObject* PanelLuckySlot = nullptr;
    GameObject* groupMissionInprogress = nullptr;
    GameObject* groupMissionCompleted = nullptr;
    GameObject* PanelClaimReward = nullptr;
    Label* txtActivityReward = nullptr;
    Label* txtExpReward = nullptr;
    Label* txtGoldReward = nullptr;
    GameObject* PanelReward = nullptr;
    // Bonus1, Bonus2, Bonus3, Bonus4, Bonus5_1, Bonus5_2, Bonus6.
    GameObject* bonusPictures[7] = {};
    // Whether the box's animation runs (points reached, day's wheel not spent).
    bool isBoxAnimating = false;

private:
    void Bind();
    void RebuildRows();
    void RefreshRows();
    void WriteActivity();
    void CheckActivityPoin();
    void MarkAllDoneWhenNothingLeft(bool isAnyInProgress);
    void PayMissionClaim(std::int32_t multiplier);
    void PayWheelPrize(std::int32_t multiplier);
    void AddCoinsWithFlyUp(std::int32_t coins);
    void PlayRewardSound();

    std::vector<DailyMissionItem*> rows;
    bool isBound = false;
};

}  // namespace sf
