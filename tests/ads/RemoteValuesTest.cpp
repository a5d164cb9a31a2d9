/*
 * Checks where the game's remote numbers come from in each state: built-in values while the
 * service is absent or not ready, fetched values or registered defaults once it is, and cached
 * values in later runs. Each GameRun builds its own engine, preferences and wrapper over a store
 * owned by the fixture, so values written in one run can be read in the next. Time passes only
 * when a test steps the engine, which makes the one-second readiness wait and the fetch's answer
 * visible as separate steps.
 */
#include <gtest/gtest.h>

#include <memory>

#include "AdsTestSupport.h"
#include "platform/engine/Engine.h"
#include "platform/remote_config/InProcessRemoteConfig.h"
#include "session/FirebaseRemoteConfig.h"

namespace sf {
namespace {

enum class Service { Absent, Present };

// One run of the game: an engine and the hub's object with the wrapper, over a
// store that outlives runs (as the device's preferences do).
class GameRun {
public:
    GameRun(MemoryPreferenceStore& store, Service hasService, ConfigValues remoteValues = {})
        : prefs(store, "device-1", test::MakeAdsTestSecrets(), 7) {
        // Without the service the pointer stays null, and the wrapper receives that null as its
        // sign that there is none.
        if (hasService == Service::Present) {
            service = std::make_unique<InProcessRemoteConfig>(engine.MainThreadPoster());
            service->SetRemoteValues(std::move(remoteValues));
        }
        // The component belongs to the engine's object; config only points at it and is valid as
        // long as the engine is.
        config =
            engine.CreateGameObject("GameMaster").AddComponent<FirebaseRemoteConfig>(service.get(), &prefs);
    }
    // Start-up step 6 and the second after it.
    void Start() {
        config->RunInitializeFirebaseRemoteConfig();
        // One and a half seconds covers the one-second readiness wait and leaves frames for the
        // fetch to answer.
        engine.RunFor(1.5f, 0.1f);
    }

    Engine engine;
    CheckedPrefs prefs;
    std::unique_ptr<InProcessRemoteConfig> service;
    FirebaseRemoteConfig* config = nullptr;
};

class RemoteValuesTest : public ::testing::Test {
protected:
    MemoryPreferenceStore store;
};

TEST_F(RemoteValuesTest, WithoutTheServiceEveryReadIsItsNotReadyValue) {
    GameRun run(store, Service::Absent);
    run.Start();
    EXPECT_FALSE(run.config->isFirebaseInitialized);
    EXPECT_EQ(run.config->GetBonusCoinKill(), 1);
    EXPECT_EQ(run.config->GetBonusCoinHeadshot(), 1);
    EXPECT_EQ(run.config->GetForceUpdateVersion(), 0);
    EXPECT_EQ(run.config->GetNoticeUpdateVersion(), 0);
    // 215 is the built-in battle time. Later tests use it to recognise a read that neither the
    // service nor the cache has answered.
    EXPECT_EQ(run.config->GetTimeOfBattle(), 215);
    EXPECT_EQ(run.config->GetEnableSendLocalPush(), 1);
    EXPECT_EQ(run.config->GetShowFullAdsAfterCount(), 0);
}

TEST_F(RemoteValuesTest, ReadyValuesAreFetchedOnceTheSecondHasPassedAndCachedForARunWithoutTheService) {
    {
        GameRun run(store, Service::Present,
                    {{"time_of_battle", "180"},
                     {"bonus_coin_kill", "3"},
                     {"show_full_ads_after_count", "2"},
                     {"enable_send_local_push", "0"}});
        run.config->RunInitializeFirebaseRemoteConfig();
        run.engine.RunFor(0.9f, 0.1f);
        EXPECT_FALSE(run.config->isFirebaseInitialized) << "the readiness check waits a second";
        EXPECT_EQ(run.config->GetTimeOfBattle(), 215);
        // 0.9 + 0.5 = 1.4 seconds in all, so the check that was still waiting above has now run,
        // followed by exactly one fetch.
        run.engine.RunFor(0.5f, 0.1f);
        ASSERT_TRUE(run.config->isFirebaseInitialized);
        EXPECT_EQ(run.service->FetchCount(), 1);
        EXPECT_EQ(run.service->LastCacheExpiration(), std::chrono::hours(2));
        EXPECT_EQ(run.config->dependencyStatus, DependencyStatus::Available);

        EXPECT_EQ(run.config->GetTimeOfBattle(), 180);
        EXPECT_EQ(run.config->GetBonusCoinKill(), 3);
        EXPECT_EQ(run.config->GetBonusCoinHeadshot(), 1) << "registered default";
        EXPECT_EQ(run.config->GetShowFullAdsAfterCount(), 2);
        EXPECT_EQ(run.config->GetEnableSendLocalPush(), 0);
    }
    // Same store but no service: the values read here can only come from what the earlier run
    // cached.
    GameRun later(store, Service::Absent);
    later.Start();
    EXPECT_EQ(later.config->GetTimeOfBattle(), 180);
    EXPECT_EQ(later.config->GetShowFullAdsAfterCount(), 2);
    EXPECT_EQ(later.config->GetEnableSendLocalPush(), 0);
    // The earlier run read 3 for this key, but the key is not cached, so the built-in 1 returns.
    EXPECT_EQ(later.config->GetBonusCoinKill(), 1) << "uncached keys fall back to their built-in value";
}

TEST_F(RemoteValuesTest, AFailedReadinessCheckOrFetchKeepsTheOtherValues) {
    GameRun notReady(store, Service::Present, {{"time_of_battle", "100"}});
    notReady.service->SetDependencyStatus(DependencyStatus::UnavailableOther);
    notReady.Start();
    EXPECT_FALSE(notReady.config->isFirebaseInitialized);
    EXPECT_EQ(notReady.config->dependencyStatus, DependencyStatus::UnavailableOther);
    // The service holds 100, but a failed readiness check means it is never asked. Reading 215
    // also shows that nothing was cached for the runs that follow.
    EXPECT_EQ(notReady.config->GetTimeOfBattle(), 215);

    GameRun failing(store, Service::Present, {{"time_of_battle", "100"}});
    failing.service->SetFetchStatus(FetchStatus::Failure);
    failing.Start();
    // Being initialized depends on the readiness check alone; a failed fetch does not undo it.
    ASSERT_TRUE(failing.config->isFirebaseInitialized);
    EXPECT_EQ(failing.config->GetTimeOfBattle(), 215) << "registered default while nothing was activated";

    failing.service->SetFetchStatus(FetchStatus::Success);
    // A later fetch can be started by hand without repeating the start-up, and one frame is enough
    // for its answer to arrive.
    failing.config->FetchData();
    failing.engine.StepFrame(0.1f);
    EXPECT_EQ(failing.config->GetTimeOfBattle(), 100);
}

TEST_F(RemoteValuesTest, AValueThatIsNotADecimalIntegerReadsAsTheNotReadyValueAndLeavesTheCache) {
    {
        // This run puts 180 into the cache as the last good value for the run below.
        GameRun run(store, Service::Present, {{"time_of_battle", "180"}});
        run.Start();
        ASSERT_EQ(run.config->GetTimeOfBattle(), 180);
    }
    // "3 min" falls back to the cached 180. "2.5" has no cached value behind it and gives the
    // built-in 1, not a rounded 2 or 3.
    GameRun run(store, Service::Present, {{"time_of_battle", "3 min"}, {"bonus_coin_kill", "2.5"}});
    run.Start();
    ASSERT_TRUE(run.config->isFirebaseInitialized);
    EXPECT_EQ(run.config->GetTimeOfBattle(), 180) << "the last good value";
    EXPECT_EQ(run.config->GetBonusCoinKill(), 1);
    run.service->SetRemoteValues({{"time_of_battle", " 150 "}});
    run.config->FetchData();
    run.engine.StepFrame(0.1f);
    EXPECT_EQ(run.config->GetTimeOfBattle(), 150) << "surrounding blanks are not a fault";
}

TEST_F(RemoteValuesTest, TheFirstWrapperIsTheStaticInstanceUntilItIsDestroyed) {
    // Held by pointer so that the test can end the run, and with it the wrapper, before the store
    // goes away.
    auto first = std::make_unique<GameRun>(store, Service::Absent);
    EXPECT_EQ(FirebaseRemoteConfig::staticInstance, first->config);
    first.reset();
    EXPECT_EQ(FirebaseRemoteConfig::staticInstance, nullptr);
}

}  // namespace
}  // namespace sf
