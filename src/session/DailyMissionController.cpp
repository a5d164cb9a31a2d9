/*
 * Runs the mission board from opening to payout. InitDataToShow binds the widgets, then builds the
 * rows or refreshes them from the state held in GameMaster, and finally picks which group is
 * visible. A row opens the claim panel through ShowFormClaimReward and the wheel opens the prize
 * panel through ShowReward; both store a pending reward on the board, which a claim button pays
 * once or a finished video pays doubled through CallHandleWhenRewardClosed. Rows and wheel reach
 * the board through `staticScript`, so one must be alive for those calls to do anything. Without a
 * home controller, coins and the lent gun go straight to GameMaster.
 */
#include "session/DailyMissionController.h"

#include <algorithm>

#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "session/DailyMissionHome.h"
#include "session/DailyMissionItem.h"
#include "session/DailyMissionSet.h"
#include "session/DailyMissionTable.h"
#include "session/DailyMissionWidgets.h"
#include "session/GameMaster.h"

namespace sf {
namespace {

// Seven pictures serve six wheel segments: entries 4 and 5 both belong to segment 4, one per gun
// it can lend, so segment 5 uses entry 6. ShowReward relies on this order.
constexpr const char* kBonusPictureNames[7] = {"Bonus1",   "Bonus2",   "Bonus3", "Bonus4",
                                               "Bonus5_1", "Bonus5_2", "Bonus6"};

GameObject* ChildObject(const Transform& root, std::string_view name) {
    return FindDailyWidgetObject(root, name);
}

// Null both when no object has the name and when the object lacks the component, so callers need a
// single check.
template <class Widget>
Widget* Child(const Transform& root, std::string_view name) {
    GameObject* found = ChildObject(root, name);
    return found ? found->GetComponent<Widget>() : nullptr;
}

void SetActive(GameObject* object, bool active) {
    if (object) object->SetActive(active);
}

// Logs and returns null when no board exists, which turns the static calls into no-ops instead of
// null dereferences.
DailyMissionController* Live(std::string_view operation) {
    if (DailyMissionController::staticScript == nullptr) {
        LogError("DailyMissionController." + std::string(operation) + " without a mission board");
    }
    return DailyMissionController::staticScript;
}

}  // namespace

// The board constructed last is the one the static calls reach.
DailyMissionController::DailyMissionController() { staticScript = this; }

DailyMissionController::~DailyMissionController() {
    // Clears the pointer only if it still refers to this board; if a newer board was constructed
    // before this one is destroyed, the newer one stays reachable.
    if (staticScript == this) staticScript = nullptr;
}

void DailyMissionController::Awake() { Bind(); }

void DailyMissionController::Bind() {
    // Awake, InitDataToShow and Wheel all come through here, in whichever order they happen to
    // run. The guard keeps the listeners from being added twice, which would run a handler twice
    // per tap.
    if (isBound) return;
    isBound = true;
    const Transform& root = transform();
    if (GameObject* container = ChildObject(root, "ListDailyMissinContainer")) {
        ListDailyMissinContainer = &container->transform();
    }
    // A widget that isn't found stays null, and the code using these fields checks for that, so a
    // partial layout still works.
    imgActivityProgressBar = Child<Image>(root, "imgActivityProgressBar");
    txtActivityPoint = Child<Label>(root, "txtActivityPoint");
    bonusBox = ChildObject(root, "bonusBox");
    PanelLuckySlot = ChildObject(root, "PanelLuckySlot");
    groupMissionInprogress = ChildObject(root, "groupMissionInprogress");
    groupMissionCompleted = ChildObject(root, "groupMissionCompleted");
    PanelClaimReward = ChildObject(root, "PanelClaimReward");
    txtActivityReward = Child<Label>(root, "txtActivityReward");
    txtExpReward = Child<Label>(root, "txtExpReward");
    txtGoldReward = Child<Label>(root, "txtGoldReward");
    PanelReward = ChildObject(root, "PanelReward");
    for (int n = 0; n < 7; ++n) bonusPictures[n] = ChildObject(root, kBonusPictureNames[n]);
    const std::pair<const char*, void (DailyMissionController::*)()> buttons[] = {
        {"btnClose", &DailyMissionController::OnClickClose},
        {"btnClaimAll", &DailyMissionController::OnClickClaimAll},
        {"btnCreateNewMission", &DailyMissionController::OnClickCreateNewMission},
        {"bonusBox", &DailyMissionController::OnClickShowBox},
        {"btnClaimReward", &DailyMissionController::OnClickClaimReward},
        {"btnClaimRewardx2", &DailyMissionController::OnClickClaimRewardx2},
        {"btnClaimDailyReward", &DailyMissionController::OnClickClaimDailyReward},
        {"btnClaimDailyRewardX2", &DailyMissionController::OnClickClaimDailyRewardX2},
        {"btnCloseClaimDailyReward", &DailyMissionController::OnClickCloseClaimDailyReward},
    };
    for (const auto& [name, handler] : buttons) {
        if (Button* button = Child<Button>(root, name)) {
            // The init-capture copies the member pointer into the lambda, since C++17 does not let
            // a structured binding be captured by name.
            button->onClick.AddListener([this, handler = handler] { (this->*handler)(); });
        }
    }
}

// Returns the wheel already known, whether found earlier or handed over by the home, and searches
// the panel only while there is none. Can return null, so callers check.
DailyMissionWheel* DailyMissionController::Wheel() {
    Bind();
    // The wheel is the panel's component; the home may also hand it over itself.
    if (PanelLuckySlot && scriptDailyRewardSpin == nullptr) {
        for (std::size_t n = 0; n < PanelLuckySlot->componentCount(); ++n) {
            if (auto* wheel = dynamic_cast<DailyMissionWheel*>(PanelLuckySlot->GetComponentAt(n))) {
                scriptDailyRewardSpin = wheel;
            }
        }
    }
    return scriptDailyRewardSpin;
}

void DailyMissionController::InitDataToShow(bool forceReload) {
    Bind();
    // The first opening, or a new day's set, needs new rows; otherwise the existing rows only
    // reread their progress. A rebuild costs more because it destroys and recreates the row
    // objects.
    if (!dataLoaded || forceReload) {
        RebuildRows();
    } else {
        RefreshRows();
    }
    CheckActivityPoin();
}

void DailyMissionController::RebuildRows() {
    // The old row objects are destroyed before the list is cleared, as `rows` holds the pointers
    // needed to reach them.
    for (DailyMissionItem* row : rows) Destroy(row->gameObject());
    rows.clear();
    WriteActivity();
    Transform* parent = ListDailyMissinContainer ? ListDailyMissinContainer : &transform();
    bool isAnyInProgress = false;
    // A copy: showing a row may store its mission as completed, which replaces the hub's map.
    const IdMap states = GameMaster::ListDailyMissionState();
    for (const auto& [id, storedState] : states) {
        GameObject* rowObject = nullptr;
        // With an empty template path, or when the template yields no object, a bare object is
        // made instead, and the component is added below if missing. Each mission therefore gets a
        // row either way.
        if (!rowTemplatePath.empty()) rowObject = engine().Instantiate(rowTemplatePath, {}, {}, parent);
        if (rowObject == nullptr) {
            rowObject = &engine().CreateGameObject("DailyMissionRow");
            rowObject->transform().SetParent(parent, false);
        }
        // Rows stack downwards from the top of the container.
        if (auto* rect = rowObject->GetComponent<RectTransform>()) {
            // `rows.size()` is the index of the row being placed, because the row is pushed only
            // at the end of the pass. With the default spacing of 46, the first three rows sit at
            // 0, -46 and -92.
            rect->SetAnchoredPosition({0, -rowSpacing * static_cast<float>(rows.size())});
        }
        DailyMissionItem* row = rowObject->GetComponent<DailyMissionItem>();
        if (row == nullptr) row = rowObject->AddComponent<DailyMissionItem>();
        // A mission with no stored target counts as needing 1, and one with no stored value as
        // having 0, so it reads as 0 of 1.
        const auto target =
            static_cast<std::int32_t>(GameMaster::ListDailyMissionTarget().Find(id).value_or(1));
        const auto value =
            static_cast<std::int32_t>(GameMaster::ListDailyMissionValue().Find(id).value_or(0));
        const auto state = static_cast<std::int32_t>(storedState);
        row->FillData(id, state, target, value);
        // Tests the state the row shows after FillData, not the `state` passed in, since filling
        // the row may have just completed the mission.
        if (row->shownState == kMissionInProgress) isAnyInProgress = true;
        rows.push_back(row);
    }
    MarkAllDoneWhenNothingLeft(isAnyInProgress);
    dataLoaded = true;
}

void DailyMissionController::RefreshRows() {
    WriteActivity();
    bool isAnyInProgress = false;
    for (DailyMissionItem* row : rows) {
        if (row->UpdateData() == kMissionInProgress) isAnyInProgress = true;
    }
    MarkAllDoneWhenNothingLeft(isAnyInProgress);
}

// Completed but unclaimed missions do not count as in progress, so the set can be all done while
// rewards still wait. An empty set also ends up here as all done. A finished set is left alone:
// overwriting it would bring the in-progress group back in CheckActivityPoin.
void DailyMissionController::MarkAllDoneWhenNothingLeft(bool isAnyInProgress) {
    if (!isAnyInProgress && GameMaster::CurrDailyMissionState() != kDailySetFinished) {
        GameMaster::SetCurrDailyMissionState(kDailySetAllDone);
    }
}

void DailyMissionController::WriteActivity() {
    const std::int32_t points = GameMaster::DailyMissionActivityPoint();
    if (txtActivityPoint) txtActivityPoint->SetText(std::to_string(points));
    if (imgActivityProgressBar) {
        // The cast makes the division fractional: half the required points fill half the bar.
        // Points above the requirement give a value over 1, passed on as it is.
        imgActivityProgressBar->SetFillAmount(static_cast<float>(points) / kDailyWheelActivityPoints);
    }
}

// Derives the box animation flag and the visible group from the stored state. The two groups are
// exclusive, and reaching the points animates the box only until the set is finished.
void DailyMissionController::CheckActivityPoin() {
    const bool isFinished = GameMaster::CurrDailyMissionState() == kDailySetFinished;
    isBoxAnimating = GameMaster::DailyMissionActivityPoint() >= kDailyWheelActivityPoints && !isFinished;
    SetActive(groupMissionCompleted, isFinished);
    SetActive(groupMissionInprogress, !isFinished);
}

void DailyMissionController::UpdateAllState() {
    DailyMissionController* board = Live("UpdateAllState");
    if (board == nullptr) return;
    board->WriteActivity();
    board->CheckActivityPoin();
}

void DailyMissionController::DoMission(std::int32_t mId) {
    DailyMissionController* board = Live("DoMission");
    if (board == nullptr) return;
    board->gameObject().SetActive(false);
    if (board->scriptHomeController) board->scriptHomeController->AutoGotoMission(mId);
}

// Stores the claim's single amounts on the board, and PayMissionClaim pays from these fields,
// applying the multiplier there. The labels therefore show the undoubled reward.
void DailyMissionController::ShowFormClaimReward(DailyMissionItem* script, std::int32_t missionId,
                                                 std::int32_t activity, std::int32_t exp, std::int32_t gold) {
    DailyMissionController* board = Live("ShowFormClaimReward");
    if (board == nullptr) return;
    board->scriptCurrDailyMissionItem = script;
    board->currDailyMissionId = missionId;
    board->currActivityReward = activity;
    board->currExpReward = exp;
    board->currGoldReward = gold;
    if (board->txtActivityReward) board->txtActivityReward->SetText("+" + std::to_string(activity));
    if (board->txtExpReward) board->txtExpReward->SetText("+" + std::to_string(exp));
    if (board->txtGoldReward) board->txtGoldReward->SetText("+" + std::to_string(gold));
    SetActive(board->PanelClaimReward, true);
}

void DailyMissionController::OnClickClaimDailyReward() {
    GameMaster::PlaySoundClick();
    PayMissionClaim(1);
}

// Pays nothing itself. The doubled payment comes when the home reports kind 23, and the pending
// mission id must survive until then.
void DailyMissionController::OnClickClaimDailyRewardX2() {
    if (scriptHomeController) scriptHomeController->CallShowRewardAds(kRewardKindMissionX2);
    GameMaster::LogEventAction("view_reward_in_daily_mission");
}

void DailyMissionController::OnClickCloseClaimDailyReward() {
    GameMaster::PlaySoundClick();
    SetActive(PanelClaimReward, false);
    // Dropping the id cancels the pending claim: a video report arriving after the panel was
    // closed finds id 0 and pays nothing.
    currDailyMissionId = 0;
    scriptCurrDailyMissionItem = nullptr;
}

void DailyMissionController::PayMissionClaim(std::int32_t multiplier) {
    const std::int32_t missionId = currDailyMissionId;
    // Only the step from completed to claimed pays: a second tap, a late video report
    // or a mission that is not finished finds nothing to pay.
    if (missionId == 0 || ShownDailyMissionState(missionId) != kMissionCompleted) {
        SetActive(PanelClaimReward, false);
        currDailyMissionId = 0;
        return;
    }
    PlayRewardSound();
    // The mission becomes claimed before anything is paid, so a repeated call fails the check
    // above. With multiplier 2, a reward of 10 activity, 5 exp and 20 gold pays 20, 10 and 40.
    GameMaster::ChangeDailyMissionState(missionId, kMissionClaimed);
    currDailyMissionId = 0;
    AddCoinsWithFlyUp(currGoldReward * multiplier);
    GameMaster::SetDailyMissionActivityPoint(GameMaster::DailyMissionActivityPoint() +
                                             currActivityReward * multiplier);
    GameMaster::SetUserExp(GameMaster::UserExp() + currExpReward * multiplier);
    if (scriptHomeController) scriptHomeController->UpdateUserInfoData();
    UpdateAllState();
    SetActive(PanelClaimReward, false);
    for (DailyMissionItem* row : rows) {
        if (row->missionId == missionId) row->UpdateAfterClaim();
    }
    // The row that opened the panel is refreshed too, as it need not be one of `rows`. The id
    // comparison skips it if it now shows another mission.
    if (scriptCurrDailyMissionItem && scriptCurrDailyMissionItem->missionId == missionId) {
        scriptCurrDailyMissionItem->UpdateAfterClaim();
    }
    scriptCurrDailyMissionItem = nullptr;
}

void DailyMissionController::OnClickClose() {
    GameMaster::PlaySoundClick();
    gameObject().SetActive(false);
    if (scriptHomeController) scriptHomeController->UpdateMissionButtonState();
}

// Marks the day's set finished, which swaps the visible group and stops the box animation. No
// mission reward is paid here.
void DailyMissionController::OnClickClaimAll() {
    GameMaster::PlaySoundClick();
    GameMaster::SetCurrDailyMissionState(kDailySetFinished);
    CheckActivityPoin();
}

void DailyMissionController::OnClickCreateNewMission() {
    PlayRewardSound();
    GameMaster::SetDailyMissionActivityPoint(0);
    // The new set must exist before RebuildRows reads it; a mere refresh would keep the previous
    // set's rows.
    GameMaster::CreateNewDailyMission(false);
    GameMaster::SetLastTimeCreateDailyMission(CorrectedDayStart());
    SetActive(groupMissionInprogress, true);
    SetActive(groupMissionCompleted, false);
    RebuildRows();
    CheckActivityPoin();
}

void DailyMissionController::OnClickShowBox() {
    GameMaster::PlaySoundClick();
    SetActive(PanelLuckySlot, true);
    if (DailyMissionWheel* wheel = Wheel()) wheel->InitState();
}

void DailyMissionController::HideBox() {
    DailyMissionController* board = Live("HideBox");
    if (board) SetActive(board->PanelLuckySlot, false);
}

std::int32_t DailyMissionController::WheelTrialGun() {
    return GameMaster::CheckItemHave(kWheelTrialGun) ? kWheelTrialGunWhenOwned : kWheelTrialGun;
}

void DailyMissionController::ShowReward(std::int32_t rewardIndex) {
    DailyMissionController* board = Live("ShowReward");
    if (board == nullptr) return;
    // Checked before storing, so a bad index leaves an earlier unpaid prize untouched and never
    // reaches the prize table.
    if (rewardIndex < 0 || rewardIndex > 5) {
        LogError("ShowReward: no wheel segment " + std::to_string(rewardIndex));
        return;
    }
    board->bonusRewardIndex = rewardIndex;
    // Picture per segment; segment 4 shows the gun it will lend.
    int shown = rewardIndex < 4                             ? rewardIndex
                : rewardIndex == 5                          ? 6
                : GameMaster::CheckItemHave(kWheelTrialGun) ? 5
                                                            : 4;
    // Exactly one picture ends up visible. Segment 4 shows Bonus5_1 normally and Bonus5_2 when gun
    // 1109 is owned, the same test WheelTrialGun uses to choose the gun.
    for (int n = 0; n < 7; ++n) SetActive(board->bonusPictures[n], n == shown);
    board->PlayRewardSound();
    SetActive(board->PanelReward, true);
}

void DailyMissionController::OnClickClaimReward() {
    GameMaster::PlaySoundClick();
    PayWheelPrize(1);
}

void DailyMissionController::OnClickClaimRewardx2() {
    if (scriptHomeController) scriptHomeController->CallShowRewardAds(kRewardKindWheelPrizeX2);
    GameMaster::LogEventAction("view_reward_in_daily_mission");
}

void DailyMissionController::PayWheelPrize(std::int32_t multiplier) {
    SetActive(PanelReward, false);
    const std::int32_t index = bonusRewardIndex;
    // One prize per stop of the wheel: the index is spent as it is paid.
    if (index < 0 || index > 5) return;
    bonusRewardIndex = -1;
    // The multiplier affects coins only. Segment 4 doubled pays 30 * 2 = 60 coins and still lends
    // a single gun.
    AddCoinsWithFlyUp(kWheelPrizeCoins[index] * multiplier);
    if (index == kWheelGunSegment) {
        const std::int32_t gun = WheelTrialGun();
        GameMaster::SetFreeTrialGunId(gun);
        GameMaster::SetFreeGunTrialCountdown(2);
        if (scriptHomeController) {
            scriptHomeController->EquiptFreeTrialGun(gun);
        } else {
            GameMaster::SetItemIdRifleInUser(gun);
        }
    }
    if (scriptHomeController) scriptHomeController->UnMuteBGSound();
    PlayRewardSound();
}

// Completes what a video button started: kind 21 respins the wheel, 22 and 23 pay the pending
// prize or claim doubled. The pay methods recheck their pending state, so a repeated report pays
// nothing more.
void DailyMissionController::CallHandleWhenRewardClosed(std::int32_t type) {
    switch (type) {
        case kRewardKindWheelRespin:
            if (DailyMissionWheel* wheel = Wheel()) wheel->RespinAfterWatchAds();
            break;
        case kRewardKindWheelPrizeX2:
            PayWheelPrize(2);
            break;
        case kRewardKindMissionX2:
            PayMissionClaim(2);
            break;
        default:
            LogError("DailyMissionController: no reward of kind " + std::to_string(type));
            break;
    }
}

// Takes exactly one route, the home or the stored balance, so an amount is not handed on twice.
// Zero and negative amounts are ignored.
void DailyMissionController::AddCoinsWithFlyUp(std::int32_t coins) {
    if (coins <= 0) return;
    if (scriptHomeController) {
        scriptHomeController->UpdateUserCoinEffect3(coins);
    } else {
        GameMaster::SetUserCoin(GameMaster::UserCoin() + coins);
    }
}

void DailyMissionController::PlayRewardSound() {
    if (scriptHomeController) scriptHomeController->PlaySoundUpgradeItem();
}

}  // namespace sf
