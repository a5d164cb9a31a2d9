// The shipped panels of data/UI/Daily load without a logged error, carry every
// widget their screens look for, and work when pressed as a player would.
#include <gtest/gtest.h>

#include "DailyHub.h"
#include "RecordingHome.h"
#include "home/DailyRewardController.h"
#include "home/DailyRewardSpin.h"
#include "home/HomeScene.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/ObjectFileLoader.h"
#include "platform/content/PlatformComponentTypes.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "session/DailyMissionController.h"
#include "session/DailyMissionItem.h"
#include "session/DailyMissionSet.h"
#include "session/DailyMissionWidgets.h"

namespace sf {
namespace {

// Each test instantiates a panel by its path, adds the screen scripts by hand, gives them the
// recording home and steps one frame before filling the panel. Buttons are then looked up by
// object name and clicked, and results are read back from GameMaster, which the recording home
// pays coins into. The log is captured from the start of the fixture and checked last, so an error
// from any earlier step fails the test.
class DailyPanelFilesTest : public ::testing::Test {
protected:
    DailyPanelFilesTest() {
        RegisterPlatformComponentTypes(registry);
        RegisterHomeComponentTypes(registry);
        profile.SetServerDay(test::kNoon);
        CheckCreateNewDailyMission();
    }

    // A missing button records a failure, while a hidden one or one whose click is refused just
    // returns false. Expecting false therefore still requires the button to exist in the panel.
    bool Press(GameObject& root, std::string_view name) {
        Button* button = FindDailyWidget<Button>(root.transform(), name);
        EXPECT_NE(button, nullptr) << name;
        return button && button->gameObject().activeInHierarchy() && button->Click();
    }

    // Declared first, so it is built before the hub, engine and loader and destroyed after them.
    LogCapture log;
    test::DailyHub profile{9};
    Engine engine;
    ComponentRegistry registry;
    // Holds the engine and the registry, so it must come after both. The component types are
    // registered later, in the constructor's body, but still before a test instantiates a panel.
    ObjectFileLoader loader{engine, registry};
    test::RecordingHome home;
};

TEST_F(DailyPanelFilesTest, TheBoardAndItsWheelWorkFromTheirFiles) {
    GameObject* root = engine.Instantiate("UI/Daily/DailyMission", {}, {});
    ASSERT_NE(root, nullptr);
    auto* wheel =
        FindDailyWidgetObject(root->transform(), "PanelLuckySlot")->AddComponent<DailyRewardSpin>(3u);
    wheel->scriptHomeController = &home;
    auto* board = root->AddComponent<DailyMissionController>();
    board->scriptHomeController = &home;
    engine.StepFrame(0.02f);
    board->InitDataToShow(true);

    // The cast to const void* lets widgets of different types share one list for the null check.
    for (const auto* widget :
         {static_cast<const void*>(board->ListDailyMissinContainer),
          static_cast<const void*>(board->imgActivityProgressBar),
          static_cast<const void*>(board->txtActivityPoint), static_cast<const void*>(board->bonusBox),
          static_cast<const void*>(board->PanelLuckySlot), static_cast<const void*>(board->PanelClaimReward),
          static_cast<const void*>(board->txtGoldReward), static_cast<const void*>(board->PanelReward)}) {
        EXPECT_NE(widget, nullptr);
    }
    for (GameObject* picture : board->bonusPictures) EXPECT_NE(picture, nullptr);
    ASSERT_EQ(board->Rows().size(), GameMaster::ListDailyMissionState().Size());
    for (DailyMissionItem* row : board->Rows()) {
        ASSERT_NE(row->txtDesc, nullptr);
        EXPECT_FALSE(row->txtDesc->text().empty());
        EXPECT_EQ(row->imgIcon->sprite, "DailyMissionIcon/" + std::to_string(row->missionId));
        EXPECT_EQ(row->transform().parent(), board->ListDailyMissinContainer);
    }

    // Mission 1 through its row's claim button and the claim panel.
    const std::int32_t coins = GameMaster::UserCoin();
    // Later searches start from this row because the other rows come from the same template and
    // have buttons of the same names.
    GameObject& firstRow = board->Rows().front()->gameObject();
    ASSERT_TRUE(Press(firstRow, "btnClaim"));
    EXPECT_TRUE(board->PanelClaimReward->activeSelf());
    EXPECT_EQ(board->txtGoldReward->text(), "+15");
    ASSERT_TRUE(Press(*root, "btnClaimDailyReward"));
    EXPECT_EQ(GameMaster::UserCoin(), coins + 15);
    EXPECT_FALSE(board->PanelClaimReward->activeSelf());
    EXPECT_TRUE(FindDailyWidgetObject(firstRow.transform(), "btnClaimed")->activeSelf());
    EXPECT_FALSE(Press(firstRow, "btnClaim")) << "the claim button hides once claimed";

    // With 100 points the box opens the wheel, which spins to a prize the board pays.
    GameMaster::SetDailyMissionActivityPoint(100);
    ASSERT_TRUE(Press(*root, "bonusBox"));
    ASSERT_TRUE(Press(*root, "btnStartSpin"));
    // The bound of 2000 frames, about 67 seconds of engine time, turns a wheel that never stops
    // into a failed assertion instead of a hang.
    for (int n = 0; n < 2000 && wheel->isSpining; ++n) engine.StepFrame(1.0f / 30);
    ASSERT_FALSE(wheel->isSpining);
    ASSERT_TRUE(Press(*root, "btnGetReward1"));
    EXPECT_TRUE(board->PanelReward->activeSelf());
    // Read after the reward panel opens, so the prize has to arrive with the claim press itself.
    // The expected sum follows the drawn index, whichever segment came up.
    const std::int32_t before = GameMaster::UserCoin();
    ASSERT_TRUE(Press(*root, "btnClaimReward"));
    EXPECT_EQ(GameMaster::UserCoin(), before + kWheelPrizeCoins[wheel->rewardIndex]);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

TEST_F(DailyPanelFilesTest, TheSevenDayPanelWorksFromItsFile) {
    GameObject* root = engine.Instantiate("UI/Daily/DailyReward", {}, {});
    ASSERT_NE(root, nullptr);
    auto* panel = root->AddComponent<DailyRewardController>();
    panel->scriptHomeController = &home;
    engine.StepFrame(0.02f);
    // Day 1 is marked as claimed and day 2 is left alone, so the panel for day 3 must show one
    // collected mark and not the other.
    GameMaster::SetRewardDay1(1);
    panel->FillAndShowData(3);
    // Day 3 pays item 1104 and no coins, so there is nothing for a video to double.
    EXPECT_FALSE(FindDailyWidgetObject(root->transform(), "btnClaimX2")->activeSelf());
    EXPECT_TRUE(FindDailyWidgetObject(root->transform(), "imgSellected3")->activeSelf());
    EXPECT_TRUE(FindDailyWidgetObject(root->transform(), "imgCollected1")->activeSelf());
    EXPECT_FALSE(FindDailyWidgetObject(root->transform(), "imgCollected2")->activeSelf());
    ASSERT_TRUE(Press(*root, "btnClaim"));
    EXPECT_TRUE(GameMaster::CheckItemHave(1104));
    EXPECT_EQ(GameMaster::RewardDay3(), 1);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

}  // namespace
}  // namespace sf
