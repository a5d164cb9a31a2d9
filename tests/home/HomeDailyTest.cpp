// The home's daily screens as the load builds them: the seven-day panel (first day
// after a match, later days by the server calendar, once a day), the mission board
// filled from the day's set with its claim paying once, the rewarded videos that
// reach the two panels, the reminders of the load, and the mission events raised
// by the armory and the coin page.
#include <gtest/gtest.h>

#include "HomeFixture.h"
#include "home/DailyRewardController.h"
#include "home/DailyRewardSpin.h"
#include "platform/ui/Button.h"
#include "session/DailyMissionController.h"
#include "session/DailyMissionItem.h"
#include "session/DailyMissionSet.h"
#include "session/DailyMissionWidgets.h"

namespace sf::test {
namespace {

// Adds short ways to the daily panels on top of the one-device fixture. The accessors dereference
// what the current home returns, so they are usable only after a Launch. Launch tears the engine
// down and loads a new home, so a panel reference or row pointer must not be kept across it; ask
// for it again.
class HomeDailyTest : public HomeTest {
protected:
    // Presses a button of one panel (the board and the wheel share some names).
    bool Press(GameObject& root, std::string_view name) {
        // Searching under `root` keeps a shared name from matching a widget of another panel. A
        // missing button records a failure here, while a hidden one only gives false, so callers
        // wrap the call in ASSERT_TRUE.
        Button* button = FindDailyWidget<Button>(root.transform(), name);
        EXPECT_NE(button, nullptr) << name;
        return button != nullptr && button->gameObject().activeInHierarchy() && button->Click();
    }
    DailyMissionController& board() { return *home().dailyMissionBoard(); }
    DailyRewardController& panel() { return *home().dailyRewardPanel(); }
    GameObject& panelRoot() { return panel().gameObject(); }
    DailyMissionItem* RowOf(std::int32_t missionId) {
        // Looks through the rows the board holds now and gives null for a mission outside the set.
        // Tests that dereference the result directly rely on having put that mission in the set,
        // or on mission 1 starting it.
        for (DailyMissionItem* row : board().Rows()) {
            if (row->missionId == missionId) return row;
        }
        return nullptr;
    }
    // Launches once so the profile exists, then again with the first match left.
    void LaunchAfterFirstMatch() {
        Launch();
        GameMaster::SetFirstDailyReward(1);
        Launch();
        // The seven-day check is not among those done when Launch returns; it runs within the next
        // second and a half.
        RunFor(1.5);
    }
    // The day's set replaced by these missions, in progress from 0 to `target`.
    static void SetDaySet(std::initializer_list<std::int32_t> ids, std::int64_t target) {
        // The three maps are keyed by the same mission ids, so each id must go into all of them to
        // have a state, a value and a target.
        IdMap states, values, targets;
        for (const std::int32_t id : ids) {
            states.Set(id, kMissionInProgress);
            values.Set(id, 0);
            targets.Set(id, target);
        }
        GameMaster::SetListDailyMissionState(states);
        GameMaster::SetListDailyMissionValue(values);
        GameMaster::SetListDailyMissionTarget(targets);
    }
};

TEST_F(HomeDailyTest, TheLoadBuildsTheDailyPanelsHiddenAndHandsThemTheHome) {
    Launch();
    // IsShown is also false for an object that does not exist, so these null checks are what prove
    // the panels were built and not merely absent.
    ASSERT_NE(home().dailyMissionBoard(), nullptr);
    ASSERT_NE(home().dailyRewardPanel(), nullptr);
    ASSERT_NE(home().dailyRewardWheel(), nullptr);
    EXPECT_EQ(board().scriptHomeController, &home());
    EXPECT_EQ(panel().scriptHomeController, &home());
    EXPECT_EQ(home().dailyRewardWheel()->scriptHomeController, &home());
    // The wheel is reached both from the home and from the board, and both must lead to the same
    // object.
    EXPECT_EQ(board().Wheel(), home().dailyRewardWheel());
    EXPECT_FALSE(IsShown("DailyMission"));
    EXPECT_FALSE(IsShown("PanelDailyReward"));
    EXPECT_TRUE(log.Errors().empty()) << testing::PrintToString(log.Errors());
}

TEST_F(HomeDailyTest, TheFirstDayOpensAfterTheFirstMatchPaysOnceAndNotAgainThatDay) {
    LaunchAfterFirstMatch();
    ASSERT_TRUE(IsShown("PanelDailyReward"));
    EXPECT_EQ(panel().rewardNumberDay, 1);
    EXPECT_TRUE(home().isShowDailyReward);
    EXPECT_TRUE(FindDailyWidgetObject(panelRoot().transform(), "imgSellected1")->activeSelf());

    // Read after the launches and just before the press, so the difference is the claim alone.
    const std::int32_t coins = GameMaster::UserCoin();
    ASSERT_TRUE(Press(panelRoot(), "btnClaim"));
    EXPECT_EQ(GameMaster::UserCoin(), coins + DailyRewardController::Reward(1).coins);
    EXPECT_EQ(GameMaster::RewardDay1(), 1);
    // Calls the handler directly, because Press refuses an inactive button. The second claim
    // therefore has to be turned down by the handler itself.
    panel().OnClickClaim();
    EXPECT_EQ(GameMaster::UserCoin(), coins + DailyRewardController::Reward(1).coins) << "paid once";
    RunFor(1.2);
    EXPECT_FALSE(IsShown("PanelDailyReward")) << "the panel closes itself after the claim";

    // The test's local clock has not moved, so this is a relaunch on the same day with the claim
    // kept in the preference file.
    Launch();
    RunFor(1.5);
    EXPECT_FALSE(IsShown("PanelDailyReward")) << "the same day offers nothing twice";
}

TEST_F(HomeDailyTest, TheSecondCalendarDayOffersDayTwoOnce) {
    Launch();
    RunFor(1.5);
    // The server time arrives over HTTP during the wait above. Day two is worked out from it, so a
    // zero here would make the rest of the test meaningless.
    ASSERT_NE(GameMaster::CurrServerTime(), 0) << "no server time from cloudd";
    ASSERT_NE(GameMaster::DeltaTimeWithServer(), 0);
    EXPECT_FALSE(IsShown("PanelDailyReward")) << "nothing on the day of installation";
    // Installed the server day before; this day's check has not run yet.
    GameMaster::SetFirstTimeInstallApp(GameMaster::CurrServerTime() - kDay);
    // The install time now lies 86400 seconds back, one server day, which makes this day two. Zero
    // clears the mark of the last check, so the call below is not taken for a repeat.
    GameMaster::SetLastTimeCheckDailyReward(0);
    home().CallCheckShowDailyRewardDelay();
    ASSERT_TRUE(IsShown("PanelDailyReward"));
    EXPECT_EQ(panel().rewardNumberDay, 2);
    ASSERT_TRUE(Press(panelRoot(), "btnClose"));
    EXPECT_FALSE(IsShown("PanelDailyReward"));
    // The first call used up the day's offer even though the panel was closed without a claim,
    // which is why day two's reward mark is still 0 at the end.
    home().CallCheckShowDailyRewardDelay();
    EXPECT_FALSE(IsShown("PanelDailyReward")) << "a closed day is not offered again the same day";
    EXPECT_EQ(GameMaster::RewardDay2(), 0);
}

TEST_F(HomeDailyTest, TheBoardFillsFromTheDaysSetAndAClaimPaysOnce) {
    Launch();
    EXPECT_TRUE(IsShown("missionNewIcon")) << "a new day's set is announced";
    ASSERT_TRUE(ClickButton(*engine, "btnDailyMission"));
    ASSERT_TRUE(IsShown("DailyMission"));
    EXPECT_EQ(GameMaster::CurrDailyMissionState(), kDailySetOpened);
    std::vector<std::int32_t> shown, stored;
    for (const DailyMissionItem* row : board().Rows()) shown.push_back(row->missionId);
    for (const auto& [id, state] : GameMaster::ListDailyMissionState()) stored.push_back(id);
    ASSERT_FALSE(stored.empty());
    // Compares order as well as content: the rows must follow the stored set one for one.
    EXPECT_EQ(shown, stored);
    EXPECT_EQ(stored.front(), 1) << "a new set starts with the claimable mission 1";

    board().OnClickClose();
    EXPECT_FALSE(IsShown("DailyMission"));
    EXPECT_FALSE(IsShown("missionNewIcon"));
    EXPECT_TRUE(IsShown("missionCompletedIcon")) << "mission 1 waits to be claimed";

    ASSERT_TRUE(ClickButton(*engine, "btnDailyMission"));
    DailyMissionItem* first = RowOf(1);
    ASSERT_NE(first, nullptr);
    // Claiming takes two presses: the row's button opens the claim panel with the amount in
    // currGoldReward, and the panel's own button completes it. The balance is taken before both,
    // so the check below also covers a payment made twice along the way.
    const std::int32_t coins = GameMaster::UserCoin();
    ASSERT_TRUE(Press(first->gameObject(), "btnClaim"));
    ASSERT_TRUE(board().PanelClaimReward->activeSelf());
    const std::int32_t gold = board().currGoldReward;
    EXPECT_GT(gold, 0);
    ASSERT_TRUE(Press(board().gameObject(), "btnClaimDailyReward"));
    EXPECT_EQ(GameMaster::UserCoin(), coins + gold);
    EXPECT_EQ(GameMaster::ListDailyMissionState().Find(1), kMissionClaimed);
    board().OnClickClaimDailyReward();
    EXPECT_EQ(GameMaster::UserCoin(), coins + gold) << "paid once";
    board().OnClickClose();
    // Other missions of the set may or may not be claimable by now, so the icon is compared with
    // the rule and not with a fixed answer.
    EXPECT_EQ(IsShown("missionCompletedIcon"), HasClaimableDailyMission());

    // The same day reopens the same set.
    Launch();
    EXPECT_FALSE(IsShown("missionNewIcon"));
    ASSERT_TRUE(ClickButton(*engine, "btnDailyMission"));
    // `stored` still holds the ids from the first launch, so equality means that the relaunch drew
    // no new set and that the claimed mission kept its row.
    shown.clear();
    for (const DailyMissionItem* row : board().Rows()) shown.push_back(row->missionId);
    EXPECT_EQ(shown, stored);
    EXPECT_TRUE(log.Errors().empty()) << testing::PrintToString(log.Errors());
}

TEST_F(HomeDailyTest, RewardedVideosOfTheDailyKindsReachTheirPanels) {
    LaunchAfterFirstMatch();
    ASSERT_TRUE(IsShown("PanelDailyReward"));

    // Kind 11: the seven-day claim, doubled.
    std::int32_t coins = GameMaster::UserCoin();
    ASSERT_TRUE(Press(panelRoot(), "btnClaimX2"));
    // The kind has to be read before the video ends, since finishing it puts the field back to 0.
    EXPECT_EQ(home().typeWatchRewardAds, kRewardKindDailyRewardX2);
    ads.Finish(true);
    // Doubled means twice the day's reward in total, not the reward plus two more.
    EXPECT_EQ(GameMaster::UserCoin(), coins + 2 * DailyRewardController::Reward(1).coins);
    EXPECT_EQ(GameMaster::RewardDay1(), 1);

    // Kind 23: a mission claim, doubled.
    ASSERT_TRUE(ClickButton(*engine, "btnDailyMission"));
    ASSERT_TRUE(Press(RowOf(1)->gameObject(), "btnClaim"));
    // Taken while the claim panel is open, so the later check does not depend on what the claim
    // leaves in the field.
    const std::int32_t gold = board().currGoldReward;
    coins = GameMaster::UserCoin();
    ASSERT_TRUE(Press(board().gameObject(), "btnClaimDailyRewardX2"));
    EXPECT_EQ(home().typeWatchRewardAds, kRewardKindMissionX2);
    ads.Finish(true);
    EXPECT_EQ(GameMaster::UserCoin(), coins + 2 * gold);
    EXPECT_EQ(GameMaster::ListDailyMissionState().Find(1), kMissionClaimed);

    // Kind 22: the wheel's prize, doubled; kind 21: the wheel's re-spin.
    board().bonusRewardIndex = 3;
    // The index set by hand stands for a finished spin that won prize 3. Paying it puts the index
    // back to -1, which leaves nothing to double a second time.
    coins = GameMaster::UserCoin();
    home().CallShowRewardAds(kRewardKindWheelPrizeX2);
    ads.Finish(true);
    EXPECT_EQ(GameMaster::UserCoin(), coins + 2 * kWheelPrizeCoins[3]);
    EXPECT_EQ(board().bonusRewardIndex, -1);
    DailyRewardSpin& wheel = *home().dailyRewardWheel();
    wheel.rewardIndex = 2;
    home().CallShowRewardAds(kRewardKindWheelRespin);
    ads.Finish(true);
    // No frame is stepped after the video ends, so this sees the spin just started and not yet
    // advanced.
    EXPECT_TRUE(wheel.isSpining);
    EXPECT_EQ(wheel.roundSpin, 1);
    EXPECT_TRUE(log.Errors().empty()) << testing::PrintToString(log.Errors());
}

TEST_F(HomeDailyTest, ARowsGoButtonClosesTheBoardAndOpensItsPage) {
    Launch();
    // Both missions stand at 0 of 3 and in progress, so their rows offer the go button. Mission 12
    // leads to the armory and mission 9 to the coin page, the places where they are earned.
    SetDaySet({12, 9}, 3);
    GameMaster::SetCurrDailyMissionState(kDailySetOpened);
    ASSERT_TRUE(ClickButton(*engine, "btnDailyMission"));
    ASSERT_NE(RowOf(12), nullptr);
    ASSERT_TRUE(Press(RowOf(12)->gameObject(), "btnGo"));
    EXPECT_FALSE(IsShown("DailyMission"));
    EXPECT_TRUE(IsShown("ArmoryUI"));
    home().HideArmoryUI();
    ASSERT_TRUE(ClickButton(*engine, "btnDailyMission"));
    ASSERT_TRUE(Press(RowOf(9)->gameObject(), "btnGo"));
    EXPECT_FALSE(IsShown("DailyMission"));
    EXPECT_TRUE(IsShown("TreasuryUI"));
    EXPECT_TRUE(log.Errors().empty()) << testing::PrintToString(log.Errors());
}

TEST_F(HomeDailyTest, RemindersAreRequestedAfterOneSecondAndRescheduledAfterOneAndAHalf) {
    Launch();
    // The checks straddle each moment: 0.9 seconds is before the permission request, 1.1 after it
    // but before the rescheduling, and 1.6 after both.
    RunFor(0.9);
    EXPECT_EQ(notifications->PermissionRequestCount(), 0);
    EXPECT_EQ(notifications->CancelAllDisplayedCount(), 0);
    RunFor(0.2);
    EXPECT_EQ(notifications->PermissionRequestCount(), 1);
    EXPECT_EQ(notifications->CancelAllDisplayedCount(), 0);
    RunFor(0.5);
    EXPECT_EQ(notifications->CancelAllDisplayedCount(), 1);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(notifications->Scheduled().empty());
    EXPECT_LE(notifications->Scheduled().size(), 3u);
    for (const StoredNotification& stored : notifications->Scheduled()) EXPECT_EQ(stored.channelId, "reminder");
}

TEST_F(HomeDailyTest, ArmoryPurchasesUpgradesAndTheShopVideoRaiseTheirMissions) {
    Launch();
    // With a target of 5, a single step leaves every mission in progress, so the values can be
    // read as plain counts.
    SetDaySet({9, 12, 14}, 5);
    constexpr std::int32_t kAkStorm = 1102;
    GameMaster::SetUserCoin(100000);
    ASSERT_TRUE(ClickButton(*engine, "btnArmory"));
    armory().OnSelectItem(1, kAkStorm);
    ASSERT_TRUE(ClickButton(*engine, "btnBuyItem"));
    ASSERT_TRUE(ClickButton(*engine, "btnConfirmBuy"));
    EXPECT_EQ(GameMaster::ListDailyMissionValue().Find(12), 1);
    // Each action must raise its own mission only: the purchase leaves 14 at 0, and the upgrade
    // further down leaves 12 at 1.
    EXPECT_EQ(GameMaster::ListDailyMissionValue().Find(14), 0);
    armory().OnSelectItem(1, 1101);
    ASSERT_TRUE(ClickButton(*engine, "btnUpgradeItem"));
    ASSERT_TRUE(ClickButton(*engine, "btnUpgradeItemInPopup"));
    EXPECT_EQ(GameMaster::ListDailyMissionValue().Find(14), 1);
    EXPECT_EQ(GameMaster::ListDailyMissionValue().Find(12), 1);
    home().OnClickWatchAdsOnShop();
    ads.Finish(true);
    EXPECT_EQ(GameMaster::ListDailyMissionValue().Find(9), 1);
    home().OnClickWatchAdsOnHome();
    ads.Finish(true);
    EXPECT_EQ(GameMaster::ListDailyMissionValue().Find(9), 1) << "only the coin page's video counts";
}

}  // namespace
}  // namespace sf::test
