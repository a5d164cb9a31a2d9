/*
 * Exercises the local ads provider directly: forced failures, fill rate, rewarded completion,
 * banners, and the deployment keys behind its settings. A listener writes each callback as a line
 * of text, so one comparison covers the kind, order and wording of everything reported. Load
 * answers go through the queue and need a Drain, while show results are recorded straight away.
 * The headless presenter stands in for the screen and lets a test move ad time forward by hand.
 */
#include <gtest/gtest.h>

#include "MainThreadQueue.h"
#include "platform/ads/HeadlessAdPresenter.h"
#include "platform/ads/LocalAds.h"
#include "base/Log.h"

namespace sf {
namespace {

// Writes every callback as one line, in order.
class RecordingListener : public AdsListener {
public:
    void OnInitializationComplete() override { lines.push_back("init"); }
    void OnInitializationFailed(const std::string& message) override {
        lines.push_back("init failed: " + message);
    }
    void OnAdLoaded(const std::string& placement) override { lines.push_back("loaded " + placement); }
    void OnAdFailedToLoad(const std::string& placement, const std::string& message) override {
        lines.push_back("load failed " + placement + ": " + message);
    }
    void OnShowStart(const std::string& placement) override { lines.push_back("start " + placement); }
    void OnShowFailure(const std::string& placement, const std::string& message) override {
        lines.push_back("show failed " + placement + ": " + message);
    }
    void OnShowComplete(const std::string& placement, AdShowCompletion completion) override {
        // Skipped and watched ads both arrive through this callback; only the suffix tells them
        // apart in the recorded lines.
        lines.push_back("complete " + placement +
                        (completion == AdShowCompletion::Completed ? " watched" : " skipped"));
    }
    std::vector<std::string> lines;
};

class LocalAdsTest : public ::testing::Test {
protected:
    std::unique_ptr<LocalAds> MakeAds(LocalAdsSettings settings) {
        // The provider gets references and pointers to fixture members. Each test keeps it in a
        // local variable, so it is destroyed before they are.
        auto ads = std::make_unique<LocalAds>(presenter, queue.Poster(), settings);
        ads->Initialize("local-game", false, &listener);
        Drain();
        // Drops the initialization line, so the expected lists hold only what the test itself
        // causes.
        listener.lines.clear();
        return ads;
    }
    void Drain() { queue.Drain(); }

    test::MainThreadQueue queue;
    HeadlessAdPresenter presenter;
    RecordingListener listener;
};

TEST_F(LocalAdsTest, TheSettingsDecideWhichLoadsAndShowsFail) {
    // The two forced failures use up the first two of the three loads, and the third finds an ad.
    // The one show failure is kept for the first Show below.
    const auto ads = MakeAds(LocalAdsSettings{.loadFailures = 2, .showFailures = 1});
    for (int load = 0; load < 3; ++load) ads->Load("Android_Interstitial");
    ads->Load("Banner");
    Drain();
    EXPECT_EQ(listener.lines, (std::vector<std::string>{
                                  "load failed Android_Interstitial: Load failure (forced)",
                                  "load failed Android_Interstitial: Load failure (forced)",
                                  "loaded Android_Interstitial",
                                  "load failed Banner: Unknown placement",
                              }));
    listener.lines.clear();
    ads->Show("Android_Interstitial");
    EXPECT_FALSE(ads->IsLoaded("Android_Interstitial")) << "a broken ad is used up";
    // The forced failure took the only loaded ad, so this second Show fails for a different
    // reason: nothing is ready.
    ads->Show("Android_Interstitial");
    EXPECT_EQ(listener.lines,
              (std::vector<std::string>{"show failed Android_Interstitial: Show failure (forced)",
                                        "show failed Android_Interstitial: Ad not ready"}));
}

TEST_F(LocalAdsTest, WithoutFillNoLoadFindsAnAd) {
    // A fill rate of 0 makes the load fail with "No fill", a different message from the one a
    // forced failure gives.
    const auto ads = MakeAds(LocalAdsSettings{.fillRate = 0.0});
    ads->Load("Android_Rewarded");
    Drain();
    EXPECT_EQ(listener.lines, std::vector<std::string>{"load failed Android_Rewarded: No fill"});
}

TEST_F(LocalAdsTest, ARewardedAdCompletesOnlyWhenWatchedToTheEnd) {
    const auto ads = MakeAds({});
    ads->Load("Android_Rewarded");
    Drain();
    ads->Show("Android_Rewarded");
    ASSERT_TRUE(presenter.IsShowing());
    EXPECT_EQ(presenter.ShowingKind(), AdKind::Rewarded);
    // The default rewarded ad lasts 15 seconds: after 14 it is still showing, and one more second
    // ends it as watched.
    presenter.Advance(14.0);
    EXPECT_TRUE(presenter.IsShowing());
    presenter.Advance(1.0);
    EXPECT_FALSE(presenter.IsShowing());

    ads->Load("Android_Rewarded");
    Drain();
    ads->Show("Android_Rewarded");
    // The second ad is skipped before any time has passed, so the two completions differ only in
    // how the ad ended.
    presenter.Skip();
    EXPECT_EQ(listener.lines,
              (std::vector<std::string>{"loaded Android_Rewarded", "start Android_Rewarded",
                                        "complete Android_Rewarded watched", "loaded Android_Rewarded",
                                        "start Android_Rewarded", "complete Android_Rewarded skipped"}));
}

TEST_F(LocalAdsTest, ABannerStaysOnScreenUntilHiddenAndIsNeverLoadedLikeAFullScreenAd) {
    const auto ads = MakeAds(LocalAdsSettings{.loadFailures = 1});
    // The single forced load failure is spent here, which shows that a banner request counts as a
    // load. The next two requests are refused for their placement.
    ads->ShowBanner("Android_Banner");  // the forced failure
    ads->ShowBanner("Android_Interstitial");
    ads->Load("Android_Banner");
    Drain();
    EXPECT_EQ(ads->ShownBanner(), "");
    EXPECT_EQ(presenter.BannerPlacement(), "");
    ads->ShowBanner("Android_Banner");
    // Only one "loaded" line for the banner appears in the list below, so this repeated request
    // reports nothing.
    ads->ShowBanner("Android_Banner");  // already up: nothing new
    Drain();
    EXPECT_EQ(ads->ShownBanner(), "Android_Banner");
    EXPECT_EQ(presenter.BannerPlacement(), "Android_Banner");
    EXPECT_FALSE(ads->IsLoaded("Android_Banner")) << "nothing to Show() later";
    ads->HideBanner();
    EXPECT_EQ(ads->ShownBanner(), "");
    EXPECT_EQ(presenter.BannerPlacement(), "");
    EXPECT_EQ(listener.lines, (std::vector<std::string>{
                                  "load failed Android_Banner: Load failure (forced)",
                                  "load failed Android_Interstitial: Not a banner placement",
                                  "load failed Android_Banner: A banner placement is shown, not loaded",
                                  "loaded Android_Banner",
                              }));

    // Initialize is never called on this one, and its banner request leaves nothing shown.
    LocalAds uninitialised(presenter, queue.Poster());
    uninitialised.ShowBanner("Android_Banner");
    EXPECT_EQ(uninitialised.ShownBanner(), "");
}

TEST(LocalAdsSettingsTest, DeploymentKeysOverrideTheDefaultsWithinTheirRanges) {
    const std::optional<DeploymentSettings> deployment = DeploymentSettings::LoadFromText(
        R"({"ads_fill_percent": 40, "ads_load_failures": 3, "ads_show_failures": 1, "ads_seed": 9,
            "ads_interstitial_seconds": 500, "ads_rewarded_seconds": 10})",
        "test");
    ASSERT_TRUE(deployment);
    // The capture must exist before the settings are read, or the message about the rejected value
    // would be missed.
    LogCapture log;
    const LocalAdsSettings settings = ReadLocalAdsSettings(*deployment);
    // The key is a percentage and the setting a fraction: 40 becomes 0.4.
    EXPECT_DOUBLE_EQ(settings.fillRate, 0.4);
    EXPECT_EQ(settings.loadFailures, 3);
    EXPECT_EQ(settings.showFailures, 1);
    EXPECT_EQ(settings.seed, 9u);
    // An out-of-range value is logged and replaced by the default of 5 seconds, not cut down to a
    // limit. The 10 seconds given for rewarded ads is in range and kept.
    EXPECT_DOUBLE_EQ(settings.interstitialSeconds, 5.0) << "500 s is out of range";
    EXPECT_TRUE(log.Contains("ads_interstitial_seconds"));
    EXPECT_DOUBLE_EQ(settings.rewardedSeconds, 10.0);

    // With no keys present the defaults fill every load and force no failure, so failures have to
    // be asked for.
    const LocalAdsSettings defaults = ReadLocalAdsSettings(*DeploymentSettings::LoadFromText("{}", "empty"));
    EXPECT_DOUBLE_EQ(defaults.fillRate, 1.0);
    EXPECT_EQ(defaults.loadFailures, 0);
}

}  // namespace
}  // namespace sf
