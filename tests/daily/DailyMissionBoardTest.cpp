// The mission board headless: rows in stored order, claims that pay coins,
// experience and activity points once (doubled after a video), the wheel box at
// 100 points, and the wheel's prizes with the loaned gun.
#include <gtest/gtest.h>

#include "DailyHub.h"
#include "RecordingHome.h"
#include "platform/engine/Engine.h"
#include "session/DailyMissionController.h"
#include "session/DailyMissionItem.h"
#include "session/DailyMissionSet.h"
#include "session/DailyMissionTable.h"

namespace sf {
namespace {

class DailyMissionBoardTest : public ::testing::Test {
protected:
    // The order matters: the server day must be set before the mission set is made for it, and the
    // set must be stored before the board that shows it exists.
    DailyMissionBoardTest() {
        profile.SetServerDay(test::kNoon);
        CheckCreateNewDailyMission();
        board = engine.CreateGameObject("DailyMission").AddComponent<DailyMissionController>();
        board->rowTemplatePath.clear();
        board->scriptHomeController = &home;
        engine.StepFrame(0.02f);
    }

    // Gives null for a mission without a row. The tests dereference the result directly, so they
    // pass only ids the board is showing.
    DailyMissionItem* Row(std::int32_t missionId) {
        for (DailyMissionItem* row : board->Rows()) {
            if (row->missionId == missionId) return row;
        }
        return nullptr;
    }

    // The first mission of the set still in progress, raised to its target.
    std::int32_t CompleteOneMore() {
        // Only the value is raised here; the stored state stays 1 until the board shows the
        // mission. Returns 0 when nothing is left in progress, which callers can use as a loop end
        // because mission ids start at 1.
        for (const auto& [id, state] : GameMaster::ListDailyMissionState()) {
            // The stored state alone is not enough: a mission raised by an earlier call still has
            // state 1, but its shown state is already 2. Without the second test, repeated calls
            // would return the same id.
            if (state != 1 || ShownDailyMissionState(id) == 2) continue;
            IdMap values = GameMaster::ListDailyMissionValue();
            values.Set(id, *GameMaster::ListDailyMissionTarget().Find(id));
            GameMaster::SetListDailyMissionValue(values);
            return id;
        }
        return 0;
    }

    // Members are built in this order and destroyed in reverse, so the profile behind the static
    // GameMaster calls outlives the engine and the home. The board is a plain pointer to a
    // component made through the engine, and the fixture never deletes it.
    test::DailyHub profile{5};
    Engine engine;
    test::RecordingHome home;
    DailyMissionController* board = nullptr;
};

TEST_F(DailyMissionBoardTest, RowsFollowTheStoredOrderAndShowWhatIsClaimable) {
    board->InitDataToShow(true);
    std::vector<std::int32_t> order;
    for (const auto& [id, state] : GameMaster::ListDailyMissionState()) order.push_back(id);
    ASSERT_EQ(board->Rows().size(), order.size());
    for (std::size_t n = 0; n < order.size(); ++n) EXPECT_EQ(board->Rows()[n]->missionId, order[n]);
    EXPECT_EQ(board->Rows().front()->shownState, 2) << "mission 1 is claimable at once";

    // A mission whose value reached its target is stored as completed when shown.
    const std::int32_t done = CompleteOneMore();
    board->InitDataToShow(false);
    EXPECT_EQ(Row(done)->shownState, 2);
    EXPECT_EQ(GameMaster::ListDailyMissionState().Find(done), 2);
    // The day's state reaches 2 only once the whole set is completed, so one finished mission must
    // not move it.
    EXPECT_NE(GameMaster::CurrDailyMissionState(), 2) << "others are still in progress";

    // Rebuilding while rows turn completed (which stores a new state map) keeps every row's mission.
    std::vector<std::int32_t> completed;
    // Needs at least four more missions in progress. If they ran out, a 0 would be collected and
    // the final lookup would fail for it.
    for (int n = 0; n < 4; ++n) completed.push_back(CompleteOneMore());
    board->InitDataToShow(true);
    ASSERT_EQ(board->Rows().size(), order.size());
    for (std::size_t n = 0; n < order.size(); ++n) EXPECT_EQ(board->Rows()[n]->missionId, order[n]);
    for (const std::int32_t id : completed) EXPECT_EQ(GameMaster::ListDailyMissionState().Find(id), 2) << id;
}

TEST_F(DailyMissionBoardTest, AClaimPaysOnceAndTheVideoDoublesIt) {
    board->InitDataToShow(true);
    // Starting from zero lets the experience checks below use exact totals.
    GameMaster::SetUserExp(0);
    const std::int32_t coins = GameMaster::UserCoin();
    const std::int32_t multiExp = GameMaster::CurrLevelInfo().MultiExp;

    // The row's click only selects the mission; the payment comes from OnClickClaimDailyReward().
    // The later calls repeat both steps to show that state 3 blocks a second payment.
    Row(1)->OnClickClaim();
    EXPECT_EQ(board->currDailyMissionId, 1);
    board->OnClickClaimDailyReward();
    board->OnClickClaimDailyReward();  // a double tap
    Row(1)->OnClickClaim();            // the claimed row again
    board->OnClickClaimDailyReward();
    EXPECT_EQ(GameMaster::UserCoin(), coins + 15);
    EXPECT_EQ(GameMaster::UserExp(), 10 * multiExp);
    EXPECT_EQ(GameMaster::DailyMissionActivityPoint(), 10);
    EXPECT_EQ(GameMaster::ListDailyMissionState().Find(1), 3);
    EXPECT_EQ(Row(1)->shownState, 3);

    // A mission still in progress pays nothing.
    const std::int32_t open = board->Rows()[1]->missionId;
    ASSERT_EQ(Row(open)->shownState, 1);
    Row(open)->OnClickClaim();
    board->OnClickClaimDailyReward();
    EXPECT_EQ(GameMaster::UserCoin(), coins + 15);

    // Doubled after the video, once however often its completion is reported.
    const std::int32_t done = CompleteOneMore();
    board->InitDataToShow(false);
    const DailyMissionBonus bonus = DailyMissionTable::Bonus(done);
    Row(done)->OnClickClaim();
    board->OnClickClaimDailyRewardX2();
    EXPECT_EQ(home.videoKinds, std::vector<std::int32_t>{23});
    EXPECT_EQ(GameMaster::ListDailyMissionState().Find(done), 2) << "nothing paid before the video ends";
    // Kind 23 is the one the board requested from the home above. The first report pays and the
    // second must find nothing pending.
    board->CallHandleWhenRewardClosed(23);
    board->CallHandleWhenRewardClosed(23);
    EXPECT_EQ(GameMaster::UserCoin(), coins + 15 + 2 * bonus.coin);
    EXPECT_EQ(GameMaster::UserExp(), 10 * multiExp + 2 * bonus.exp * multiExp);
    // Activity points double as well: 10 from mission 1 plus 2 * 10 from this one.
    EXPECT_EQ(GameMaster::DailyMissionActivityPoint(), 10 + 20);
}

TEST_F(DailyMissionBoardTest, ClaimingEveryMissionFinishesTheSetAndOpensTheBox) {
    board->InitDataToShow(true);
    // The body is empty because the condition does the work, raising one mission per pass until it
    // returns 0.
    while (CompleteOneMore() != 0) {
    }
    // Showing the rows is what stores the raised missions as completed and so moves the day's
    // state to 2.
    board->InitDataToShow(false);
    EXPECT_EQ(GameMaster::CurrDailyMissionState(), 2);
    for (DailyMissionItem* row : board->Rows()) {
        row->OnClickClaim();
        board->OnClickClaimDailyReward();
    }
    // Each claim adds 10 points, so the box opens only if the set has at least ten missions.
    EXPECT_GE(GameMaster::DailyMissionActivityPoint(), 100);
    EXPECT_TRUE(board->isBoxAnimating);
    board->OnClickClaimAll();
    EXPECT_EQ(GameMaster::CurrDailyMissionState(), 3);
    EXPECT_FALSE(board->isBoxAnimating) << "the day's wheel is spent";
}

TEST_F(DailyMissionBoardTest, WheelPrizesPayTheirColumnOnceAndSegmentFourLendsAGun) {
    // Inside this test the name hides the fixture's Row() lookup.
    struct Row {
        std::int32_t segment, multiplier, coins;
    };
    const Row rows[] = {{0, 1, 20}, {1, 1, 25}, {2, 1, 20}, {3, 1, 30}, {5, 1, 35},
                        {0, 2, 40}, {1, 2, 50}, {2, 2, 40}, {3, 2, 60}, {5, 2, 70}};
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "segment " << row.segment << " x" << row.multiplier);
        // Read again for each case, so every expected amount is the gain of that prize alone.
        // Segment 0 pays 20 plainly and 40 after the video.
        const std::int32_t coins = GameMaster::UserCoin();
        DailyMissionController::ShowReward(row.segment);
        if (row.multiplier == 1) {
            board->OnClickClaimReward();
            board->OnClickClaimReward();
        } else {
            board->OnClickClaimRewardx2();
            // The doubled wheel prize waits for video kind 22, while a doubled mission reward
            // waits for 23.
            board->CallHandleWhenRewardClosed(22);
            board->CallHandleWhenRewardClosed(22);
        }
        EXPECT_EQ(GameMaster::UserCoin(), coins + row.coins);
    }
    // Segment 4 depends on what the player owns, so the first half needs 1109 to be absent.
    EXPECT_FALSE(GameMaster::CheckItemHave(1109));
    DailyMissionController::ShowReward(4);
    board->OnClickClaimReward();
    EXPECT_EQ(GameMaster::FreeTrialGunId(), 1109);
    EXPECT_EQ(GameMaster::FreeGunTrialCountdown(), 2);
    EXPECT_EQ(home.equippedGuns, std::vector<std::int32_t>{1109});

    // With 1109 owned, the same segment lends 1111 instead, and the doubled claim also pays 60
    // coins.
    GameMaster::AddItemToListUserItem(1109, 1);
    const std::int32_t coins = GameMaster::UserCoin();
    DailyMissionController::ShowReward(4);
    board->OnClickClaimRewardx2();
    board->CallHandleWhenRewardClosed(22);
    EXPECT_EQ(GameMaster::UserCoin(), coins + 60);
    EXPECT_EQ(GameMaster::FreeTrialGunId(), 1111);
    EXPECT_FALSE(home.isMuted);
}

TEST_F(DailyMissionBoardTest, TheNewMissionsButtonDrawsTenWithoutMissionOne) {
    // A non-zero start makes the reset to 0 visible.
    GameMaster::SetDailyMissionActivityPoint(70);
    board->OnClickCreateNewMission();
    EXPECT_FALSE(GameMaster::ListDailyMissionState().Contains(1));
    EXPECT_EQ(GameMaster::DailyMissionActivityPoint(), 0);
    // Noon minus 43200 seconds is midnight: the start of the day is stored, not the moment of the
    // click.
    EXPECT_EQ(GameMaster::LastTimeCreateDailyMission(), test::kNoon - 43200);
    // InitDataToShow() is not called in this test, so the button itself has to bring the rows in
    // line with the new set.
    EXPECT_EQ(board->Rows().size(), GameMaster::ListDailyMissionState().Size());
    board->Rows().front()->OnClickDoMission();
    EXPECT_EQ(home.gotoMissions, std::vector<std::int32_t>{board->Rows().front()->missionId});
}

}  // namespace
}  // namespace sf
