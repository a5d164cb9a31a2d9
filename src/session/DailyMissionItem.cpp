/*
 * Fills one mission row, either from values passed in or from the hub's maps, and hands its button
 * clicks to the board controller. Both ways in bind the widgets first, promote an in-progress
 * mission that has reached its target, write that state back to the hub and then draw. Drawing
 * works from the stored mission id and target, so both must be set before it runs. A claim click
 * opens the claim form and leaves the row as it is until the row is told of the claim or re-reads
 * the hub.
 */
#include "session/DailyMissionItem.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "session/DailyMissionController.h"
#include "session/DailyMissionSet.h"
#include "session/DailyMissionTable.h"
#include "session/DailyMissionWidgets.h"
#include "session/GameMaster.h"

namespace sf {
namespace {

template <class Widget>
Widget* Child(const Transform& root, std::string_view name) {
    return FindDailyWidget<Widget>(root, name);
}

void SetText(Label* label, std::string text) {
    if (label) label->SetText(std::move(text));
}

void ShowButton(Button* button, bool isShown) {
    if (button) button->gameObject().SetActive(isShown);
}

}  // namespace

void DailyMissionItem::Bind() {
    // Awake, FillData and UpdateData all come through here. Without this guard a second pass would
    // add the click listeners again, and one tap would open the claim form twice.
    if (isBound) return;
    isBound = true;
    const Transform& root = transform();
    imgIcon = Child<Image>(root, "imgIcon");
    txtDesc = Child<Label>(root, "txtDesc");
    txtProgress = Child<Label>(root, "txtProgress");
    txtBonusActivity = Child<Label>(root, "txtBonusActivity");
    txtBonusCoin = Child<Label>(root, "txtBonusCoin");
    txtBonusExp = Child<Label>(root, "txtBonusExp");
    btnGo = Child<Button>(root, "btnGo");
    btnClaim = Child<Button>(root, "btnClaim");
    btnClaimed = Child<Button>(root, "btnClaimed");
    if (btnClaim) btnClaim->onClick.AddListener([this] { OnClickClaim(); });
    if (btnGo) btnGo->onClick.AddListener([this] { OnClickDoMission(); });
}

void DailyMissionItem::FillData(std::int32_t id, std::int32_t state, std::int32_t target,
                                std::int32_t value) {
    Bind();
    missionId = id;
    missionTarget = target;
    // With state 1, value 5 and target 5 the row turns to state 2. A claimed mission, state 3,
    // also has its target reached but must not become claimable again, hence the test on the
    // state.
    if (state == kMissionInProgress && value >= target) {
        state = kMissionCompleted;
        GameMaster::ChangeDailyMissionState(id, state);
    }
    Show(state, value);
}

std::int32_t DailyMissionItem::UpdateData() {
    Bind();
    // An id absent from the hub's maps reads as target 1, state 0 and value 0. State 0 is not in
    // progress, so nothing is promoted or written back.
    missionTarget =
        static_cast<std::int32_t>(GameMaster::ListDailyMissionTarget().Find(missionId).value_or(1));
    std::int32_t state =
        static_cast<std::int32_t>(GameMaster::ListDailyMissionState().Find(missionId).value_or(0));
    const auto value =
        static_cast<std::int32_t>(GameMaster::ListDailyMissionValue().Find(missionId).value_or(0));
    if (state == kMissionInProgress && value >= missionTarget) {
        state = kMissionCompleted;
        GameMaster::ChangeDailyMissionState(missionId, state);
    }
    Show(state, value);
    return state;
}

void DailyMissionItem::UpdateAfterClaim() {
    // Changes the row's look alone: the hub's state map is not written here, and the texts stay as
    // last drawn.
    shownState = kMissionClaimed;
    ShowButtons(kMissionClaimed);
}

void DailyMissionItem::Show(std::int32_t state, std::int32_t value) {
    shownState = state;
    description = DailyMissionTable::Description(missionId, missionTarget, value);
    const DailyMissionBonus bonus = DailyMissionTable::Bonus(missionId);
    if (imgIcon) imgIcon->sprite = DailyMissionTable::IconSprite(missionId);
    if (txtProgress) {
        SetText(txtDesc, DailyMissionTable::Text(missionId, missionTarget));
        const bool isReached = value >= missionTarget;
        // Progress beyond the target is capped for display: value 7 of 5 reads "5/5". Mission 1
        // shows no count.
        SetText(txtProgress, missionId == 1 ? std::string()
                                            : std::to_string(isReached ? missionTarget : value) + "/" +
                                                  std::to_string(missionTarget));
        txtProgress->color = isReached ? Color{0.2f, 1, 0.2f, 1} : Color{1, 0.25f, 0.25f, 1};
    } else {
        SetText(txtDesc, description);
    }
    SetText(txtBonusActivity, std::to_string(bonus.activity));
    SetText(txtBonusCoin, std::to_string(bonus.coin));
    // The same product is passed to the claim form in OnClickClaim, so a change to the scaling has
    // to be made in both places. Coins and activity points are not scaled.
    SetText(txtBonusExp, std::to_string(bonus.exp * GameMaster::CurrLevelInfo().MultiExp));
    ShowButtons(state);
}

void DailyMissionItem::ShowButtons(std::int32_t state) {
    // A state outside 1 to 3 leaves the three buttons as they were, instead of hiding them all.
    if (state < kMissionInProgress || state > kMissionClaimed) return;
    ShowButton(btnGo, state == kMissionInProgress);
    ShowButton(btnClaim, state == kMissionCompleted);
    ShowButton(btnClaimed, state == kMissionClaimed);
}

void DailyMissionItem::OnClickClaim() {
    GameMaster::PlaySoundClick();
    const DailyMissionBonus bonus = DailyMissionTable::Bonus(missionId);
    DailyMissionController::ShowFormClaimReward(this, missionId, bonus.activity,
                                                bonus.exp * GameMaster::CurrLevelInfo().MultiExp, bonus.coin);
}

void DailyMissionItem::OnClickDoMission() { DailyMissionController::DoMission(missionId); }

}  // namespace sf
