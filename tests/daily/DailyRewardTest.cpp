// The seven-day login reward: which day the home offers across server days (after
// the first match, a missed day, a clock set back), the panel for each day, and
// claims that pay a day once, doubled coins after a video.
#include <gtest/gtest.h>

#include "DailyHub.h"
#include "RecordingHome.h"
#include "home/DailyRewardController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"

namespace sf {
namespace {

// The fixture builds the seven-day panel from bare named objects and keeps one profile through a
// whole test, so offers and claims of earlier days stay in force for later ones. A static check on
// the server time decides which day is offered, and the panel is then filled for that day and
// claimed, either directly or after a video. Payments go through the recording home or into the
// owned items, and are read back from GameMaster.
constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kInstall = test::kNoon;

class DailyRewardTest : public ::testing::Test {
protected:
    DailyRewardTest() {
        // Installed at noon with the device clock an hour ahead of the server.
        GameMaster::SetFirstTimeInstallApp(kInstall);
        // The offset must not be zero, because a zero offset counts as having no server clock and
        // then no day is offered.
        GameMaster::SetDeltaTimeWithServer(3600);
        GameObject& root = engine.CreateGameObject("PanelDailyReward");
        for (int day = 1; day <= 7; ++day) {
            for (const char* prefix :
                 {"imgCover", "imgCollected", "imgSellected", "txtName", "txtNameSelected"}) {
                // Day 7 has no cover object, and none is looked up, because covers are checked
                // only for days before the one shown.
                if (day == 7 && std::string_view(prefix) == "imgCover") continue;
                Child(root, prefix + std::to_string(day));
            }
        }
        for (const char* name : {"btnClaim", "btnClaimX2", "btnClose"}) {
            GameObject& button = Child(root, name);
            button.AddComponent<Button>();
            button.AddComponent<RectTransform>();
        }
        // Added once all the children exist, and given its home before the first frame runs.
        panel = root.AddComponent<DailyRewardController>();
        panel->scriptHomeController = &home;
        engine.StepFrame(0.02f);
    }

    GameObject& Child(GameObject& parent, const std::string& name) {
        GameObject& child = engine.CreateGameObject(name);
        child.transform().SetParent(&parent.transform(), false);
        return child;
    }

    // The child must exist, since the result of Find is dereferenced. Only the object's own switch
    // is read, so a closed panel does not change the answer.
    bool IsShown(const std::string& name) { return panel->transform().Find(name)->gameObject().activeSelf(); }

    // The home's delayed check on a server time `daysAfterInstall` days (and some hours) on.
    std::optional<std::int32_t> CheckOn(double daysAfterInstall) {
        // Fractions of a day become hours after the noon install: 0.1 is 8640 seconds, or 14:24 on
        // the same day, and 1.1 is 14:24 on the next.
        GameMaster::SetCurrServerTime(kInstall + static_cast<std::int64_t>(daysAfterInstall * kDay));
        return DailyRewardController::CallCheckShowDailyReward();
    }

    test::DailyHub profile{3};
    Engine engine;
    test::RecordingHome home;
    DailyRewardController* panel = nullptr;
};

TEST_F(DailyRewardTest, DaysAreOfferedOncePerServerDayAndAMissedDayIsLost) {
    EXPECT_EQ(CheckOn(0), std::nullopt) << "the install day offers nothing before the first match";
    GameMaster::SetFirstDailyReward(1);  // the first match was left through its exit button
    EXPECT_EQ(CheckOn(0.1), 1);
    // The offer itself moves the value from 1 to 2, before anything is claimed.
    EXPECT_EQ(GameMaster::FirstDailyReward(), 2);
    panel->FillAndShowData(1);
    panel->OnClickClaim();
    EXPECT_EQ(CheckOn(0.2), std::nullopt) << "once per server day";

    EXPECT_EQ(CheckOn(1.1), 2);
    // Day 2 was not claimed here, so it is the offer and not the claim that uses up the day.
    EXPECT_EQ(CheckOn(1.3), std::nullopt) << "the same day again";
    // Day 2 was closed without a claim; the next day offers day 3, then day 4 is missed.
    EXPECT_EQ(CheckOn(2.4), 3);
    EXPECT_EQ(CheckOn(0.9), std::nullopt) << "a clock set back offers nothing";
    // The refused check with the earlier clock does no lasting harm: day 5 is still offered, and
    // day 4 is skipped because no check ran on it.
    EXPECT_EQ(CheckOn(4.2), 5);
    panel->FillAndShowData(5);
    panel->OnClickClaim();
    EXPECT_EQ(GameMaster::RewardDay5(), 1);
    EXPECT_EQ(CheckOn(5.0), 6);
    EXPECT_EQ(CheckOn(6.1), 7);
    EXPECT_EQ(CheckOn(7.1), std::nullopt) << "the week is over";

    // Without the server clock nothing is offered.
    GameMaster::SetLastTimeCheckDailyReward(0);
    GameMaster::SetDeltaTimeWithServer(0);
    EXPECT_EQ(CheckOn(3.1), std::nullopt);
}

TEST_F(DailyRewardTest, EachDayPaysItsRewardOnceAndTheVideoDoublesOnlyCoins) {
    // The coins column is the full amount paid, after doubling where the video is used: day 2 pays
    // 120, which is twice 60. An itemId of 0 means the day gives no item.
    struct Row {
        std::int32_t day;
        bool isDoubled;
        std::int32_t coins, itemId;
    };
    const Row rows[] = {{1, false, 30, 0},   {2, true, 120, 0}, {3, false, 0, 1104}, {4, false, 90, 0},
                        {5, false, 0, 1302}, {6, true, 360, 0}, {7, true, 400, 1402}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.day);
        // The previous round ended with the panel closing itself, so it has to be shown again.
        panel->gameObject().SetActive(true);
        panel->FillAndShowData(row.day);
        // Days 3 and 5 pay only an item, so they offer no video, and the claim button moves from x
        // -196 to 0.
        const bool hasVideo = row.day != 3 && row.day != 5;
        EXPECT_EQ(IsShown("btnClaimX2"), hasVideo);
        EXPECT_EQ(panel->transform()
                      .Find("btnClaim")
                      ->gameObject()
                      .GetComponent<RectTransform>()
                      ->anchoredPosition()
                      .x,
                  hasVideo ? -196 : 0);
        EXPECT_TRUE(IsShown("imgSellected" + std::to_string(row.day)));
        // The rounds before this one claimed all earlier days in the same profile, so the rows
        // must stay in order.
        for (int earlier = 1; earlier < row.day; ++earlier) {
            EXPECT_TRUE(IsShown("imgCover" + std::to_string(earlier)));
            EXPECT_TRUE(IsShown("imgCollected" + std::to_string(earlier))) << "claimed before";
        }
        const std::int32_t coins = GameMaster::UserCoin();
        if (row.isDoubled) {
            panel->OnClickClaimX2();
            EXPECT_EQ(home.videoKinds.back(), 11);
            EXPECT_EQ(GameMaster::UserCoin(), coins) << "nothing before the video ends";
            panel->CallHandleWhenRewardClosed(11);
            // The repeated call, like the repeated click below, must not pay a second time.
            panel->CallHandleWhenRewardClosed(11);
        } else {
            panel->OnClickClaim();
            panel->OnClickClaim();
        }
        EXPECT_EQ(GameMaster::UserCoin(), coins + row.coins);
        if (row.itemId != 0) {
            EXPECT_TRUE(GameMaster::CheckItemHave(row.itemId));
        }
        EXPECT_FALSE(IsShown("btnClaim"));
        EXPECT_FALSE(IsShown("btnClaimX2"));
        // Runs just past the one second after which the panel closes.
        engine.RunFor(1.1f, 0.1f);
        EXPECT_FALSE(panel->gameObject().activeSelf()) << "closed after a second";
    }
    EXPECT_EQ(GameMaster::RewardDay7(), 1);
    // Read straight from the stored preferences, so the claim is shown to be saved under its key
    // as well as returned by the accessor.
    EXPECT_EQ(GameMaster::Prefs()->GetInt("reward_day_7", 0), 1);
}

}  // namespace
}  // namespace sf
