/*
 * Decides which day of a seven-day reward to offer, draws the panel for it and pays it. The static
 * checks read and update flags and dates held by GameMaster and return a day, which is what
 * FillAndShowData expects. That call stores the day in rewardNumberDay, and both claim routes end
 * in Claim, which pays for the stored day. The per-day claimed flags tie the parts together: the
 * checks, the tiles and the payment all read them.
 */
#include "home/DailyRewardController.h"

#include <string>

#include "base/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "session/DailyMissionHome.h"
#include "session/DailyMissionSet.h"
#include "session/DailyMissionWidgets.h"
#include "session/GameMaster.h"

namespace sf {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// The day counts from 1. Outside 1 to 7 the result is 0, the same as for an unclaimed day.
std::int32_t RewardDayClaimed(std::int32_t day) {
    using Getter = std::int32_t (*)();
    constexpr Getter getters[7] = {&GameMaster::RewardDay1, &GameMaster::RewardDay2, &GameMaster::RewardDay3,
                                   &GameMaster::RewardDay4, &GameMaster::RewardDay5, &GameMaster::RewardDay6,
                                   &GameMaster::RewardDay7};
    return day >= 1 && day <= 7 ? getters[day - 1]() : 0;
}

void SetRewardDayClaimed(std::int32_t day) {
    using Setter = void (*)(std::int32_t);
    constexpr Setter setters[7] = {&GameMaster::SetRewardDay1, &GameMaster::SetRewardDay2,
                                   &GameMaster::SetRewardDay3, &GameMaster::SetRewardDay4,
                                   &GameMaster::SetRewardDay5, &GameMaster::SetRewardDay6,
                                   &GameMaster::SetRewardDay7};
    if (day >= 1 && day <= 7) setters[day - 1](1);
}

std::int64_t DayStart(std::int64_t seconds) {
    std::int64_t remainder = seconds % kSecondsPerDay;
    // The remainder takes the sign of the dividend, so times before zero need this shift to round
    // down: -1 gives 86399 and a day start of -86400, not 0.
    if (remainder < 0) remainder += kSecondsPerDay;
    return seconds - remainder;
}

GameObject* ChildObject(const Transform& root, const std::string& name) {
    return FindDailyWidgetObject(root, name);
}

void PlaceButton(const Transform& root, const char* name, float x, bool shown) {
    GameObject* button = ChildObject(root, name);
    if (button == nullptr) return;
    if (auto* rect = button->GetComponent<RectTransform>()) rect->SetAnchoredPosition({x, -297});
    button->SetActive(shown);
}

}  // namespace

// Day 7 pays both coins and an item, so doubling it gives 400 coins and still one item. Days
// outside 1 to 7 pay nothing.
DailyRewardDay DailyRewardController::Reward(std::int32_t day) {
    switch (day) {
        case 1:
            return {30, 0, true};
        case 2:
            return {60, 0, true};
        case 3:
            return {0, 1104, false};
        case 4:
            return {90, 0, true};
        case 5:
            return {0, 1302, false};
        case 6:
            return {180, 0, true};
        case 7:
            return {200, 1402, true};
        default:
            return {0, 0, false};
    }
}

DailyRewardController::DailyRewardController() { staticScript = this; }

DailyRewardController::~DailyRewardController() {
    // Clears the pointer only if it is still this panel, so destroying an old panel after a new
    // one was made leaves the new one registered.
    if (staticScript == this) staticScript = nullptr;
}

void DailyRewardController::Bind() {
    // Both Awake and FillAndShowData come here. Without the guard a button would get a second
    // listener and run its handler twice per tap.
    if (isBound) return;
    isBound = true;
    const std::pair<const char*, void (DailyRewardController::*)()> buttons[] = {
        {"btnClaim", &DailyRewardController::OnClickClaim},
        {"btnClaimX2", &DailyRewardController::OnClickClaimX2},
        {"btnClose", &DailyRewardController::OnClickClose},
    };
    for (const auto& [name, handler] : buttons) {
        GameObject* object = ChildObject(transform(), name);
        if (Button* button = object ? object->GetComponent<Button>() : nullptr) {
            // The handler is copied under its own name because a structured binding cannot be
            // captured directly before C++20.
            button->onClick.AddListener([this, handler = handler] { (this->*handler)(); });
        }
    }
}

void DailyRewardController::SetTile(const char* prefix, std::int32_t day, bool shown) {
    if (GameObject* tile = ChildObject(transform(), prefix + std::to_string(day))) tile->SetActive(shown);
}

void DailyRewardController::FillAndShowData(std::int32_t numberDay) {
    Bind();
    Log("FillAndShowData daily reward = " + std::to_string(numberDay));
    rewardNumberDay = numberDay;
    // Resets the tiles first, so a panel filled again for another day keeps no marks from the last
    // one. Day 7 has no cover to switch.
    for (std::int32_t day = 1; day <= 7; ++day) {
        if (day < 7) SetTile("imgCover", day, false);
        SetTile("imgCollected", day, false);
        SetTile("imgSellected", day, false);
        SetTile("txtName", day, true);
        SetTile("txtNameSelected", day, false);
    }
    PlaceButton(transform(), "btnClaim", -196, true);
    PlaceButton(transform(), "btnClaimX2", 196, true);
    // A day outside the range leaves no tile selected; Claim then pays nothing and only closes the
    // panel.
    if (numberDay < 1 || numberDay > 7) return;
    for (std::int32_t day = 1; day < numberDay; ++day) {
        SetTile("imgCover", day, true);
        // Covers all earlier days but marks only the claimed ones. On day 4 with day 2 missed,
        // tiles 1 to 3 are covered and 1 and 3 are marked collected.
        SetTile("imgCollected", day, RewardDayClaimed(day) == 1);
    }
    if (numberDay < 7) SetTile("imgCover", numberDay, false);
    SetTile("imgCollected", numberDay, false);
    SetTile("imgSellected", numberDay, true);
    SetTile("txtNameSelected", numberDay, true);
    SetTile("txtName", numberDay, false);
    // Days that pay only an item show the single claim button, moved to the middle.
    if (!Reward(numberDay).hasDoubleClaim) {
        PlaceButton(transform(), "btnClaim", 0, true);
        PlaceButton(transform(), "btnClaimX2", 196, false);
    }
}

void DailyRewardController::OnClickClaim() {
    GameMaster::PlaySoundClick();
    Claim(1);
}

void DailyRewardController::OnClickClaimX2() {
    GameMaster::PlaySoundClick();
    // Pays nothing yet; the doubled claim waits until CallHandleWhenRewardClosed receives this
    // same kind.
    if (scriptHomeController) scriptHomeController->CallShowRewardAds(kRewardKindDailyRewardX2);
    GameMaster::LogEventAction("view_reward_in_dailyreward");
}

void DailyRewardController::OnClickClose() {
    GameMaster::PlaySoundClick();
    gameObject().SetActive(false);
}

void DailyRewardController::CallHandleWhenRewardClosed(std::int32_t kind) {
    if (kind == kRewardKindDailyRewardX2) Claim(2);
}

void DailyRewardController::Claim(std::int32_t multiplier) {
    const std::int32_t day = rewardNumberDay;
    // A day pays once: a second tap before the panel closes, or a late video report
    // for a day already taken, finds it claimed.
    if (day >= 1 && day <= 7 && RewardDayClaimed(day) != 1) {
        const DailyRewardDay reward = Reward(day);
        // The multiplier is not applied to the item, only to the coins below.
        if (reward.itemId != 0) GameMaster::AddItemToListUserItem(reward.itemId, 1);
        if (reward.coins > 0) {
            const std::int32_t coins = reward.coins * multiplier;
            // With no home controller to take the gain, the coins are added to the stored balance
            // here.
            if (scriptHomeController) {
                scriptHomeController->UpdateUserCoinEffect2(coins);
            } else {
                GameMaster::SetUserCoin(GameMaster::UserCoin() + coins);
            }
        }
        SetTile("imgCollected", day, true);
        // Hides both buttons for the time the panel stays open, at the places FillAndShowData gave
        // them.
        PlaceButton(transform(), "btnClaim", reward.hasDoubleClaim ? -196 : 0, false);
        PlaceButton(transform(), "btnClaimX2", 196, false);
        // From here on the test above fails for this day, and the checks no longer offer it.
        SetRewardDayClaimed(day);
        GameMaster::LogEventAction("CLAIM_REWARD_DAY_" + std::to_string(day));
    }
    // Runs even when nothing was paid, so a repeated claim still closes the panel.
    CloseSoon();
}

void DailyRewardController::CloseSoon() {
    // The one-second delay leaves the collected mark visible before the panel goes.
    Invoke("ClosePanel", 1.0f, [this] { gameObject().SetActive(false); });
}

std::optional<std::int32_t> DailyRewardController::CallCheckShowDailyReward() {
    if (GameMaster::FirstDailyReward() == 1) {
        // Moving the flag from 1 to 2 means the first-day route is not taken again on the next
        // call. If that route offers nothing, this call does not try the daily check either.
        GameMaster::SetFirstDailyReward(2);
        return OpenFirstDailyReward();
    }
    if (GameMaster::RewardDay7() == 0) return CheckDailyReward();
    return std::nullopt;
}

std::optional<std::int32_t> DailyRewardController::OpenFirstDailyReward() {
    if (GameMaster::RewardDay1() == 1) return std::nullopt;
    // Stores the date that CheckDailyReward compares with, so that check does not offer another
    // day until the day start moves on.
    GameMaster::SetLastTimeCheckDailyReward(CorrectedDayStart());
    return 1;
}

std::optional<std::int32_t> DailyRewardController::CheckDailyReward() {
    // Returns before the date is stored, so a later call on the same day can still make the offer
    // once these values are no longer zero.
    if (GameMaster::CurrServerTime() == 0 || GameMaster::FirstTimeInstallApp() == 0 ||
        GameMaster::DeltaTimeWithServer() == 0) {
        return std::nullopt;
    }
    const std::int64_t today = CorrectedDayStart();
    // Once per server day; a clock set back to an earlier day offers nothing.
    if (today - GameMaster::LastTimeCheckDailyReward() <= 100) return std::nullopt;
    // Stored before the remaining tests, so a day that ends with no offer is used up as well.
    GameMaster::SetLastTimeCheckDailyReward(today);
    const std::int64_t installDay =
        DayStart(GameMaster::FirstTimeInstallApp() + GameMaster::DeltaTimeWithServer());
    const std::int64_t sinceInstall = today - installDay;
    // The install day itself is left to the first-day route, and the offers end after day 7.
    if (sinceInstall < kSecondsPerDay || sinceInstall >= 7 * kSecondsPerDay) return std::nullopt;
    // Two days after install gives 172800 / 86400 + 1 = day 3. The day follows the calendar, so a
    // missed day is passed over.
    const auto day = static_cast<std::int32_t>(sinceInstall / kSecondsPerDay) + 1;
    if (RewardDayClaimed(day) == 1) return std::nullopt;
    if (GameMaster::FirstDailyReward() == 0) GameMaster::SetFirstDailyReward(2);
    return day;
}

}  // namespace sf
