/*
 * Drives the on-screen ad panel through a real engine, finding its widgets by object name and
 * stepping frames by hand. An ad's result arrives through a callback that the tests store in an
 * optional, so "not reported yet" stays distinct from "skipped". Several checks need a frame step
 * after the call, since the panel is only looked at once the engine has run.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/ads/AdPanelPresenter.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/WidgetLookup.h"

namespace sf {
namespace {

class AdPanelPresenterTest : public ::testing::Test {
protected:
    void Show(AdKind kind, double seconds) {
        presenter.ShowAd("Android_Interstitial", kind, seconds, [this](bool watched) { outcome = watched; });
    }
    std::string Countdown() const { return FindWidget<Label>(engine, "txtAdCountdown")->text(); }

    // Members are destroyed in reverse order, so a report sent during the engine's shutdown still
    // writes to a live optional.
    std::optional<bool> outcome;  // outlives the engine, which may report while it shuts down
    Engine engine;
    AdPanelPresenter presenter{engine};
};

TEST_F(AdPanelPresenterTest, TheAdCountsDownOnUnscaledTimeAndEndsWatched) {
    engine.SetTimeScale(0);  // the game is paused behind the ad
    Show(AdKind::Interstitial, 5);
    EXPECT_TRUE(presenter.IsShowing());
    EXPECT_EQ(FindWidget<Label>(engine, "txtAdTitle")->text(), "Advertisement");
    EXPECT_EQ(Countdown(), "5");
    // The steps add up to 3 seconds, and 5 - 3 leaves the "2" expected below.
    engine.RunFor(3.0f, 0.1f);
    EXPECT_EQ(Countdown(), "2");
    EXPECT_FALSE(outcome);
    // 3.0 + 2.1 = 5.1 seconds, one step past the end, so rounding in the 0.1 steps cannot leave
    // the ad unfinished.
    engine.RunFor(2.1f, 0.1f);
    EXPECT_EQ(outcome, true);
    EXPECT_FALSE(presenter.IsShowing());
}

TEST_F(AdPanelPresenterTest, ClosingEarlySkipsAndASecondAdIsNeverStacked) {
    Show(AdKind::Rewarded, 15);
    engine.StepFrame(0.1f);
    EXPECT_EQ(FindWidget<Label>(engine, "txtAdTitle")->text(), "Rewarded video");

    std::optional<bool> second;
    presenter.ShowAd("Android_Rewarded", AdKind::Rewarded, 15, [&](bool watched) { second = watched; });
    // The refusal is reported inside the ShowAd call itself, before any frame runs.
    EXPECT_EQ(second, false);

    ASSERT_TRUE(ClickButton(engine, "btnCloseAd"));
    EXPECT_EQ(outcome, false);
    engine.StepFrame(0.1f);
    EXPECT_FALSE(presenter.IsShowing());
    // 20 seconds is longer than the 15-second ad, so a countdown that survived the close would
    // have changed the outcome to true by now.
    engine.RunFor(20.0f, 0.5f);
    EXPECT_EQ(outcome, false) << "reported once";
}

TEST_F(AdPanelPresenterTest, TheBannerIsABottomStripKeptAcrossScenesUntilHidden) {
    presenter.ShowBanner("Android_Banner");
    engine.StepFrame(0.1f);
    const Image* strip = FindWidget<Image>(engine, "imgBannerAd");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->sprite, "Android_Banner");
    const RectTransform* rect = strip->gameObject().GetComponent<RectTransform>();
    ASSERT_NE(rect, nullptr);
    // Anchors from (0, 0) to (1, 0) span the full width along the bottom edge.
    EXPECT_EQ(rect->anchorMin(), (Vector2{0, 0}));
    EXPECT_EQ(rect->anchorMax(), (Vector2{1, 0}));
    EXPECT_FALSE(presenter.IsShowing()) << "a banner is no full-screen ad";

    presenter.ShowBanner("Android_Banner");  // replaces, never stacks
    engine.StepFrame(0.1f);
    EXPECT_EQ(engine.FindObjectsOfType<Image>().size(), 1u);
    presenter.HideBanner();
    engine.StepFrame(0.1f);
    EXPECT_EQ(engine.Find("PanelBannerAd"), nullptr);
}

TEST(AdPanelShutdownTest, AnEngineShutDownMidAdReportsItSkipped) {
    std::optional<bool> outcome;
    {
        Engine engine;
        // The presenter is a temporary that is gone at the end of this statement, so the skipped
        // report has to come from the engine's destruction when the block closes.
        AdPanelPresenter(engine).ShowAd("Android_Rewarded", AdKind::Rewarded, 15,
                                        [&](bool watched) { outcome = watched; });
        engine.StepFrame(0.1f);
    }
    EXPECT_EQ(outcome, false);
}

}  // namespace
}  // namespace sf
