/*
 * Checks when full-screen ads are loaded, retried, shown and counted. The game-side
 * InterstitialAds talks to a counting wrapper, which forwards to the local provider and its
 * headless presenter. The provider's load answers wait in a queue, so a test sees the state before
 * an answer until it calls Drain. The pacing counter and its threshold are plain fixture fields
 * that the tests read and set directly.
 */
#include <gtest/gtest.h>

#include "MainThreadQueue.h"
#include "platform/ads/HeadlessAdPresenter.h"
#include "platform/ads/LocalAds.h"
#include "platform/analytics/RecordingAnalytics.h"
#include "session/InterstitialAds.h"

namespace sf {
namespace {

using Events = std::vector<std::string>;

// The local provider behind a counter of the loads the game asks for.
class CountingAds : public Ads {
public:
    // Counts each load request before passing it on, so automatic retries are counted along with
    // the loads a test asks for itself.
    explicit CountingAds(Ads& inner) : inner(inner) {}
    void Initialize(const std::string& gameId, bool isTestMode, AdsListener* listener) override {
        inner.Initialize(gameId, isTestMode, listener);
    }
    void ClearListener(const AdsListener* listener) override { inner.ClearListener(listener); }
    bool IsInitialized() const override { return inner.IsInitialized(); }
    void Load(const std::string& placement) override {
        ++loads;
        inner.Load(placement);
    }
    bool IsLoaded(const std::string& placement) const override { return inner.IsLoaded(placement); }
    void Show(const std::string& placement) override { inner.Show(placement); }
    void ShowBanner(const std::string& placement) override { inner.ShowBanner(placement); }
    void HideBanner() override { inner.HideBanner(); }
    std::string ShownBanner() const override { return inner.ShownBanner(); }

    int loads = 0;

private:
    Ads& inner;
};

class InterstitialAdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The provider's initialization answer is queued too, so the fixture drains it before a
        // test body starts.
        ads.InitializeAds("local-game");
        Drain();
    }
    void Drain() { queue.Drain(); }

    test::MainThreadQueue queue;
    HeadlessAdPresenter presenter;
    LocalAds local{presenter, queue.Poster()};
    CountingAds counting{local};
    RecordingAnalytics analytics;
    std::int32_t showAdsCounter = 0;
    std::int32_t showFullAdsAfterCount = 0;
    // Declared last because it takes pointers to the members above, and so it is also destroyed
    // before them. The lambdas read the fixture's fields at each call, which lets a test change
    // the threshold after construction.
    InterstitialAds ads{&counting, &analytics,
                        InterstitialPacingValues{[this] { return showAdsCounter; },
                                                 [this](std::int32_t value) { showAdsCounter = value; },
                                                 [this] { return showFullAdsAfterCount; }}};
};

TEST_F(InterstitialAdsTest, FailedLoadsAreRetriedThreeTimesThenStopUntilTheNextMatch) {
    // More failures than the retries can use: one load and three retries make 4 requests, and then
    // the retrying stops although failures are left over.
    local.FailNextLoads(10);
    ads.LoadInterstitialAd();
    Drain();
    EXPECT_EQ(counting.loads, 1 + InterstitialAds::kMaximumLoadRetries);
    EXPECT_FALSE(ads.IsInterstitialLoaded());

    // This replaces the leftover failures instead of adding to them. The next call then makes 1 +
    // 3 requests with the last one succeeding, so the total goes from 4 to 8.
    local.FailNextLoads(3);
    ads.LoadInterstitialAd();  // the next match start
    Drain();
    EXPECT_EQ(counting.loads, 8) << "three failures, the third retry finds an ad";
    EXPECT_TRUE(ads.IsInterstitialLoaded());
    // The success does not clear the count of failures, which still reads 3 here.
    EXPECT_EQ(ads.FailedLoadsInARow(), 3);

    ads.LoadInterstitialAd();
    EXPECT_EQ(counting.loads, 8) << "nothing is loaded while an ad waits";
}

TEST_F(InterstitialAdsTest, EveryOccasionShowsALoadedAdWithTheDefaultThreshold) {
    ads.CountAdOccasion();
    EXPECT_EQ(analytics.Events(), Events{"AD_INTERSTITIAL_NOT_READY"});
    // With the threshold at 0, one occasion is already enough to want an ad. Finding none leaves
    // the counter at 1, and it returns to 0 only when an ad is shown.
    EXPECT_EQ(showAdsCounter, 1) << "the counter keeps growing while no ad is loaded";

    ads.LoadInterstitialAd();
    Drain();
    ads.CountAdOccasion();
    EXPECT_EQ(showAdsCounter, 0);
    EXPECT_TRUE(presenter.IsShowing());
    EXPECT_EQ(presenter.ShowingPlacement(), "Android_Interstitial");
    EXPECT_EQ(analytics.Events(), (Events{"AD_INTERSTITIAL_NOT_READY", "AD_INTERSTITIAL"}));

    presenter.Skip();
    // Skipping uses up the ad and requests another, whose answer is still in the queue until the
    // Drain below.
    EXPECT_FALSE(ads.IsInterstitialLoaded());
    Drain();
    EXPECT_TRUE(ads.IsInterstitialLoaded()) << "a finished ad is replaced at once";
}

TEST_F(InterstitialAdsTest, TheRemoteThresholdSpacesTheAds) {
    showFullAdsAfterCount = 3;
    ads.LoadInterstitialAd();
    Drain();
    Events expected;
    for (int round = 0; round < 2; ++round) {
        ads.CountAdOccasion();
        ads.CountAdOccasion();
        EXPECT_FALSE(presenter.IsShowing());
        EXPECT_EQ(showAdsCounter, 2);
        ads.CountAdOccasion();
        EXPECT_TRUE(presenter.IsShowing());
        EXPECT_EQ(showAdsCounter, 0);
        expected.push_back("AD_INTERSTITIAL");
        // Sixty seconds is enough to finish the ad. The Drain then delivers its replacement,
        // without which the next round would have nothing to show.
        presenter.Advance(60);
        Drain();
    }
    EXPECT_EQ(analytics.Events(), expected);
}

TEST_F(InterstitialAdsTest, AFailedShowLoadsANewAdAndOtherPlacementsAreIgnored) {
    ads.LoadInterstitialAd();
    Drain();
    local.FailNextShows(1);
    ads.ShowInterstitialAd();
    // The failed show has already used up the ad, and the replacement's answer is still queued.
    EXPECT_FALSE(ads.IsInterstitialLoaded());
    EXPECT_FALSE(presenter.IsShowing());
    Drain();
    EXPECT_TRUE(ads.IsInterstitialLoaded());

    const int loadsBefore = counting.loads;
    // The callbacks are called directly with a rewarded placement. Reacting to either would raise
    // the load count or drop the waiting interstitial.
    ads.OnAdFailedToLoad("Android_Rewarded", "No fill");
    ads.OnShowComplete("Android_Rewarded", AdShowCompletion::Completed);
    EXPECT_EQ(counting.loads, loadsBefore);
    EXPECT_TRUE(ads.IsInterstitialLoaded());
}

TEST_F(InterstitialAdsTest, AnAnswerArrivingAfterTheListenerIsGoneGoesNowhere) {
    {
        InterstitialAds shortLived(&counting, &analytics, {});
        shortLived.InitializeAds("local-game");
        Drain();
        // Not drained on purpose: the answer must still be queued when the block ends and destroys
        // the listener.
        shortLived.LoadInterstitialAd();
    }
    Drain();  // the load's answer finds no listener instead of a destroyed one
    // The provider has finished the load even though nobody was told about it.
    EXPECT_TRUE(local.IsLoaded("Android_Interstitial"));
}

}  // namespace
}  // namespace sf
