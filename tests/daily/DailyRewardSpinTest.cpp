// The reward wheel: the odds of its draws, stop angles inside the drawn segment,
// the motion that ends exactly on the stop angle, the tick sound's pace, and one
// spin per day plus one re-spin after a video.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "DailyHub.h"
#include "RecordingHome.h"
#include "home/DailyRewardSpin.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Button.h"
#include "session/DailyMissionController.h"
#include "session/DailyMissionSet.h"

namespace sf {
namespace {

// The static draws are checked on their own with seeded generators, while the fixture builds a
// board by hand with the wheel's panel as its child. Opening the box on the board shows the wheel,
// a start fixes the segment and stop angle, and engine frames turn it until isSpining drops. The
// result then goes back to the board, which pays it through the home. Videos are only recorded by
// the home, so a test reports their end itself by calling the board's handler.
TEST(DailyRewardSpinDraw, SegmentsComeUpWithTheirOdds) {
    for (const std::int32_t round : {0, 1}) {
        SCOPED_TRACE(round);
        std::mt19937 random(21);
        std::map<std::int32_t, int> counts;
        const int draws = 100000;
        for (int n = 0; n < draws; ++n) ++counts[DailyRewardSpin::DrawSegment(round, random)];
        for (std::int32_t segment = 0; segment < 6; ++segment) {
            const int odds =
                round == 0 ? kWheelSegments[segment].firstOdds : kWheelSegments[segment].secondOdds;
            // With 100,000 draws the standard deviation of a share is at most about 0.0016, so a
            // tolerance of 0.01 leaves wide room for chance but still catches odds that are off by
            // a few percent. A segment that never came up counts as zero.
            EXPECT_NEAR(counts[segment] / static_cast<double>(draws), odds / 100.0, 0.01) << segment;
        }
    }
}

TEST(DailyRewardSpinDraw, StopAnglesFallInsideTheirSegment) {
    std::mt19937 random(4);
    for (std::int32_t segment = 0; segment < 6; ++segment) {
        const int centre = kWheelSegments[segment].centre;
        float lowest = 0, highest = -1e9f;
        lowest = 1e9f;
        for (int n = 0; n < 2000; ++n) {
            const float stop = DailyRewardSpin::DrawStopAngle(segment, random);
            lowest = std::min(lowest, stop);
            highest = std::max(highest, stop);
            EXPECT_EQ(DailyRewardSpin::SegmentAt(stop), segment) << stop;
        }
        // Stops lie four full turns (-1440) plus the segment's angle away, from 25 degrees before
        // the centre to 24 after it. For a centre of 0 that is -1415 down to -1464. Both ends must
        // actually be drawn, not just respected.
        EXPECT_EQ(highest, static_cast<float>(-1440 - (centre - 25))) << segment;
        EXPECT_EQ(lowest, static_cast<float>(-1440 - (centre + 24))) << segment;
    }
    // Segment 3 straddles zero: θ from −25 to 24.
    EXPECT_EQ(DailyRewardSpin::SegmentAt(-1440 + 25), 3);
    // Taking θ as -1440 minus the stop angle, 24 is still segment 3, 25 lies in a gap and gives
    // -1, and 35 already belongs to segment 2.
    EXPECT_EQ(DailyRewardSpin::SegmentAt(-1440 - 24), 3);
    // The segments' pictures sit at their centres with gaps between the stop ranges.
    EXPECT_EQ(DailyRewardSpin::SegmentAt(-1440 - 25), -1);
    EXPECT_EQ(DailyRewardSpin::SegmentAt(-1440 - 35), 2);
}

class DailyRewardSpinTest : public ::testing::Test {
protected:
    DailyRewardSpinTest() {
        profile.SetServerDay(test::kNoon);
        CheckCreateNewDailyMission();
        GameObject& boardObject = engine.CreateGameObject("DailyMission");
        GameObject& panel = engine.CreateGameObject("PanelLuckySlot");
        panel.transform().SetParent(&boardObject.transform(), false);
        for (const char* name : {"btnStartSpin", "btnStartSpinDisable", "btnClose", "btnWatchAds",
                                 "btnGetReward1", "btnGetReward2"}) {
            GameObject& button = engine.CreateGameObject(name);
            button.AddComponent<Button>();
            button.transform().SetParent(&panel.transform(), false);
        }
        for (const char* name : {"rectSpiner", "rectArrow", "objSpinning"}) {
            engine.CreateGameObject(name).transform().SetParent(&panel.transform(), false);
        }
        board = boardObject.AddComponent<DailyMissionController>();
        // No file loader is set up on this engine, so the row template's path is emptied before
        // the first frame and before the board is filled.
        board->rowTemplatePath.clear();
        board->scriptHomeController = &home;
        wheel = panel.AddComponent<DailyRewardSpin>(17u);
        wheel->scriptHomeController = &home;
        engine.StepFrame(0.02f);
        board->InitDataToShow(true);
    }

    // Reads the button's own switch, so the answer does not depend on whether the panel above it
    // is shown. The name must be one of the buttons made in the constructor, since the result is
    // dereferenced unchecked.
    bool IsShown(const char* name) {
        return engine.FindComponentOnObject<Button>(name, true)->gameObject().activeSelf();
    }

    // Gives up after 10,000 frames, about 167 seconds at the default step. The assertion leaves
    // only this helper, so the calling test carries on after a failure.
    void SpinToTheEnd(float frame = 1.0f / 60) {
        for (int n = 0; n < 10000 && wheel->isSpining; ++n) engine.StepFrame(frame);
        ASSERT_FALSE(wheel->isSpining);
    }

    test::DailyHub profile{2};
    Engine engine;
    test::RecordingHome home;
    DailyMissionController* board = nullptr;
    DailyRewardSpin* wheel = nullptr;
};

TEST_F(DailyRewardSpinTest, TheWheelStaysLockedBelowAHundredPoints) {
    GameMaster::SetDailyMissionActivityPoint(90);
    board->OnClickShowBox();
    EXPECT_FALSE(IsShown("btnStartSpin"));
    EXPECT_TRUE(IsShown("btnStartSpinDisable"));
    wheel->OnClickStartSpin();
    EXPECT_FALSE(wheel->isSpining);
    // State 3 is what a started spin sets, so a refused start must not use up the day's spin.
    EXPECT_NE(GameMaster::CurrDailyMissionState(), 3);
}

TEST_F(DailyRewardSpinTest, OneSpinStopsExactlyOnItsTargetAndAVideoGivesOneMore) {
    GameMaster::SetDailyMissionActivityPoint(100);
    board->OnClickShowBox();
    ASSERT_EQ(board->Wheel(), wheel) << "the board finds the wheel on its panel";
    ASSERT_TRUE(IsShown("btnStartSpin"));
    wheel->OnClickStartSpin();
    ASSERT_TRUE(wheel->isSpining);
    EXPECT_EQ(GameMaster::CurrDailyMissionState(), 3);
    EXPECT_TRUE(home.isMuted);
    EXPECT_FALSE(IsShown("btnClose"));
    // The segment is already drawn when the wheel starts turning; the frames only carry it to an
    // angle that has to map back to this index.
    const std::int32_t first = wheel->rewardIndex;
    // A tap while turning and a second start do nothing.
    wheel->OnClickStartSpin();
    wheel->OnClickGetReward();
    // -1 means that no result has been handed to the board yet.
    EXPECT_EQ(DailyMissionController::staticScript->bonusRewardIndex, -1);

    SpinToTheEnd();
    // Compared without tolerance: the last frame has to land on the target itself, not near it.
    EXPECT_EQ(wheel->rotateZ, wheel->totalRound);
    EXPECT_EQ(DailyRewardSpin::SegmentAt(wheel->totalRound), first);
    EXPECT_FLOAT_EQ(wheel->arrowAngle, -5 * std::sin(wheel->totalRound / 9));
    EXPECT_TRUE(IsShown("btnGetReward1"));
    EXPECT_TRUE(IsShown("btnWatchAds"));
    EXPECT_EQ(wheel->stopSoundsPlayed, 1);

    // The re-spin after the video draws once, with the second odds.
    wheel->OnClickRespin();
    EXPECT_EQ(home.videoKinds, std::vector<std::int32_t>{21});
    // The end of the video reaches the wheel through the board, with the same kind, 21, that the
    // home was asked for.
    board->CallHandleWhenRewardClosed(21);
    ASSERT_TRUE(wheel->isSpining);
    EXPECT_EQ(wheel->roundSpin, 1);
    SpinToTheEnd();
    EXPECT_TRUE(IsShown("btnGetReward2"));
    EXPECT_FALSE(IsShown("btnClose"));
    board->CallHandleWhenRewardClosed(21);
    EXPECT_FALSE(wheel->isSpining) << "one re-spin only";

    // Taking the reward hands the last result to the board; the wheel stays spent.
    const std::int32_t coins = GameMaster::UserCoin();
    wheel->OnClickGetReward();
    EXPECT_EQ(board->bonusRewardIndex, wheel->rewardIndex);
    board->OnClickClaimReward();
    EXPECT_EQ(GameMaster::UserCoin(), coins + kWheelPrizeCoins[wheel->rewardIndex]);
    // The panel is shown and set up again by hand, as if the player came back to the wheel after
    // taking the prize.
    wheel->gameObject().SetActive(true);
    wheel->InitState();
    EXPECT_FALSE(IsShown("btnStartSpin")) << "a hundred points give one spin a day";
    wheel->OnClickStartSpin();
    EXPECT_FALSE(wheel->isSpining);
}

TEST_F(DailyRewardSpinTest, LongFramesStillStopOnTheTargetAndTicksKeepTheirPace) {
    GameMaster::SetDailyMissionActivityPoint(120);
    // The steps run from twice the 0.15 second tick interval down to a small fraction of it, so
    // both overshooting the target and ticking on every frame would show.
    for (const float frame : {0.3f, 0.05f, 0.001f}) {
        SCOPED_TRACE(frame);
        // Starts a turn towards segment 3 directly, which lets the loop spin repeatedly despite
        // the limit of one spin a day.
        wheel->SpinWithTarget(3);
        double elapsed = 0;
        const int ticksBefore = wheel->tickSoundsPlayed;
        for (int n = 0; n < 200000 && wheel->isSpining; ++n) {
            engine.StepFrame(frame);
            elapsed += frame;
        }
        ASSERT_FALSE(wheel->isSpining);
        EXPECT_EQ(wheel->rotateZ, wheel->totalRound);
        // At most one tick per 0.15 seconds, plus one for a tick right at the start. Three seconds
        // of turning allow 21, whether they took 10 frames or 3000. The counter runs on across
        // spins, hence the difference.
        EXPECT_LE(wheel->tickSoundsPlayed - ticksBefore, elapsed / 0.15 + 1);
    }
    GameMaster::SetSettingSoundEffect(0);
    const int ticks = wheel->tickSoundsPlayed;
    wheel->SpinWithTarget(0);
    SpinToTheEnd();
    EXPECT_EQ(wheel->tickSoundsPlayed, ticks) << "no sound effects, no ticks";
}

}  // namespace
}  // namespace sf
