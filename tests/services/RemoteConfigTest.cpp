/*
 * Drives remote configuration through its stages: defaults, a fetch from an in-process server, a
 * cache file, and activation that makes fetched values readable. The fixture owns the clock, the
 * server's answer and a hit counter, so a test can tell whether a fetch used the network or the
 * cache. Fetch results need a queue drain, and new values need a separate Activate call. The last
 * test covers the in-process double, which answers with whatever it was told.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "MainThreadQueue.h"
#include "TemporaryFolder.h"
#include "base/Log.h"
#include "platform/http/InProcessHttpClient.h"
#include "platform/remote_config/CloudRemoteConfig.h"
#include "platform/remote_config/InProcessRemoteConfig.h"

namespace sf {
namespace {

using namespace std::chrono_literals;

class CloudRemoteConfigTest : public ::testing::Test {
protected:
    // Every config made here uses the same cache file, so making a second one acts as a restart.
    std::unique_ptr<CloudRemoteConfig> MakeConfig(std::string root = "https://db.test/") {
        return std::make_unique<CloudRemoteConfig>(http, std::move(root),
                                                   folder.Path() / "remote_config_cache.json", queue.Poster(),
                                                   [this] { return now; });
    }
    // Returns Pending when the callback has not run by the end of the drain, which keeps a lost
    // answer distinct from a failure.
    FetchStatus FetchAndWait(RemoteConfig& config, std::chrono::seconds expiry = defaultCacheExpiration) {
        std::optional<FetchStatus> status;
        config.Fetch(expiry, [&](FetchStatus result) { status = result; });
        queue.Drain();
        return status.value_or(FetchStatus::Pending);
    }

    test::MainThreadQueue queue;
    test::TemporaryFolder folder{"squadfall-services"};
    std::chrono::system_clock::time_point now = std::chrono::system_clock::from_time_t(1714564800);
    // Mixes text, number and boolean on purpose: all three are read back as text, such as 3 as
    // "3".
    std::string node = R"({"time_of_battle":"180","show_full_ads_after_count":3,"flag":true})";
    int status = 200;
    // Counts requests that reach the handler. A fetch made while the client is unreachable does
    // not raise it.
    int hits = 0;
    // Placed after the members it uses, as its initializer calls queue.Poster(). The handler reads
    // status and node when a request arrives, so a test can change them between fetches.
    InProcessHttpClient http{[this](const HttpServerRequest& request) {
                                 ++hits;
                                 EXPECT_EQ(request.path, "/remote_config.json");
                                 return HttpServerResponse{status, {}, node};
                             },
                             queue.Poster()};
};

TEST_F(CloudRemoteConfigTest, FetchedValuesAreReadOnlyAfterActivationAndTheCacheSparesTheNetwork) {
    const auto config = MakeConfig();
    config->SetDefaults({{"time_of_battle", "215"}, {"bonus_coin_kill", "1"}});
    EXPECT_EQ(config->GetValue("time_of_battle").text, "215");
    EXPECT_EQ(config->GetValue("time_of_battle").source, ValueSource::Default);
    // A key with neither a remote nor a default value still gives a result, with empty text and
    // the Static source.
    EXPECT_EQ(config->GetValue("unknown").source, ValueSource::Static);
    EXPECT_EQ(config->GetValue("unknown").text, "");

    ASSERT_EQ(FetchAndWait(*config), FetchStatus::Success);
    EXPECT_EQ(config->GetValue("time_of_battle").text, "215") << "not active before Activate";
    EXPECT_TRUE(config->Activate());
    EXPECT_FALSE(config->Activate()) << "nothing new to activate";
    EXPECT_EQ(config->GetValue("time_of_battle").text, "180");
    EXPECT_EQ(config->GetValue("time_of_battle").source, ValueSource::Remote);
    EXPECT_EQ(config->GetValue("show_full_ads_after_count").text, "3");
    EXPECT_EQ(config->GetValue("flag").text, "true");
    EXPECT_EQ(config->GetValue("bonus_coin_kill").source, ValueSource::Default);

    node = R"({"time_of_battle":"120"})";
    // The default expiry is two hours. One second short of it the cache still serves, so the
    // changed node goes unnoticed; the next step reaches exactly two hours, which already counts
    // as expired.
    now += 2h - 1s;
    ASSERT_EQ(FetchAndWait(*config), FetchStatus::Success);
    EXPECT_EQ(hits, 1) << "within the expiry the cache serves";
    now += 1s;
    ASSERT_EQ(FetchAndWait(*config), FetchStatus::Success);
    EXPECT_EQ(hits, 2);
    config->Activate();
    EXPECT_EQ(config->GetValue("time_of_battle").text, "120");
    // The new node lacks this key and no default was set for it, so it falls back to Static
    // instead of keeping the earlier 3.
    EXPECT_EQ(config->GetValue("show_full_ads_after_count").source, ValueSource::Static)
        << "activation replaces the whole remote set";

    http.SetReachable(false);
    // An expiry of zero rules out the cache and forces a network attempt.
    ASSERT_EQ(FetchAndWait(*config, 0s), FetchStatus::Failure);
    EXPECT_FALSE(config->Activate());
    EXPECT_EQ(config->GetValue("time_of_battle").text, "120") << "a failed fetch keeps the active values";
}

TEST_F(CloudRemoteConfigTest, ARestartWithinTheExpiryServesTheCacheFile) {
    // This config is gone after the statement and was not activated, so the cache file is written
    // by the fetch itself.
    ASSERT_EQ(FetchAndWait(*MakeConfig()), FetchStatus::Success);
    http.SetReachable(false);

    // The cache is one hour old here, within the default expiry. The later step of two more hours
    // makes it three.
    now += 1h;
    auto restarted = MakeConfig();
    ASSERT_EQ(FetchAndWait(*restarted), FetchStatus::Success);
    restarted->Activate();
    EXPECT_EQ(restarted->GetValue("time_of_battle").text, "180");
    EXPECT_EQ(hits, 1);

    now += 2h;
    EXPECT_EQ(FetchAndWait(*MakeConfig()), FetchStatus::Failure) << "expired cache, no network";

    http.SetReachable(true);
    now -= 10h;  // the clock was set back: the cache's age is unknown, so fetch again
    EXPECT_EQ(FetchAndWait(*MakeConfig()), FetchStatus::Success);
    EXPECT_EQ(hits, 2);
}

TEST_F(CloudRemoteConfigTest, BadAnswersAndABadCacheFailCleanly) {
    // An absent node is a valid, empty configuration and succeeds. Malformed content logs one
    // error, while a server error fails without logging any. In all four cases the default 215
    // must stay readable.
    const struct {
        const char* name;
        int status;
        std::string body;
        FetchStatus expected;
        std::size_t errors;
    } cases[] = {
        {"absent node", 200, "null", FetchStatus::Success, 0},
        {"not json", 200, "{\"time_of_battle\":", FetchStatus::Failure, 1},
        {"not an object", 200, "[1,2]", FetchStatus::Failure, 1},
        {"server error", 500, "{}", FetchStatus::Failure, 0},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The clock stands still in this loop, so the cache left by the successful first case
        // would otherwise answer the later ones.
        std::filesystem::remove(folder.Path() / "remote_config_cache.json");
        status = testCase.status;
        node = testCase.body;
        LogCapture capture;
        const auto config = MakeConfig();
        config->SetDefaults({{"time_of_battle", "215"}});
        EXPECT_EQ(FetchAndWait(*config), testCase.expected);
        config->Activate();
        EXPECT_EQ(config->GetValue("time_of_battle").text, "215");
        EXPECT_EQ(capture.Errors().size(), testCase.errors);
    }

    // Both cut off and with a fetch time that is not a number. The complaint is logged while the
    // config is being built, before any fetch.
    std::ofstream(folder.Path() / "remote_config_cache.json") << "{\"fetchTime\": \"yesterday\"";
    status = 200;
    node = R"({"time_of_battle":"90"})";
    LogCapture capture;
    const auto config = MakeConfig();
    EXPECT_TRUE(capture.Contains("unreadable"));
    // The cases above already raised the counter, so only the difference shows that the bad cache
    // was not used.
    const int hitsBefore = hits;
    EXPECT_EQ(FetchAndWait(*config), FetchStatus::Success);
    EXPECT_EQ(hits, hitsBefore + 1);
}

TEST_F(CloudRemoteConfigTest, ReadinessDependsOnAUsableDatabaseRootAndArrivesThroughTheQueue) {
    const struct {
        std::string root;
        DependencyStatus expected;
    } cases[] = {{"https://db.test/", DependencyStatus::Available},
                 {"http://127.0.0.1:8080/", DependencyStatus::Available},
                 {"https://db.test", DependencyStatus::UnavailableInvalid},
                 {"", DependencyStatus::UnavailableInvalid}};
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.root);
        std::optional<DependencyStatus> answer;
        // The config is a temporary destroyed at the end of this statement, before the drain. Its
        // answer must arrive all the same, so the posted work cannot depend on the object.
        MakeConfig(testCase.root)->CheckDependencies([&](DependencyStatus result) { answer = result; });
        // The answer must not come from inside the call itself.
        EXPECT_FALSE(answer.has_value());
        queue.Drain();
        EXPECT_EQ(answer, testCase.expected);
    }
}

// The double follows the same stages as the real service: set values become readable after a
// successful fetch and Activate.
TEST(InProcessRemoteConfigTest, AnswersWhatTheTestSet) {
    test::MainThreadQueue queue;
    InProcessRemoteConfig config(queue.Poster());
    config.SetDependencyStatus(DependencyStatus::UnavailableOther);
    config.SetDefaults({{"time_of_battle", "215"}});
    config.SetRemoteValues({{"time_of_battle", "180"}});
    std::optional<DependencyStatus> readiness;
    config.CheckDependencies([&](DependencyStatus status) { readiness = status; });
    std::vector<FetchStatus> fetches;
    config.Fetch(defaultCacheExpiration, [&](FetchStatus status) { fetches.push_back(status); });
    queue.Drain();
    EXPECT_EQ(readiness, DependencyStatus::UnavailableOther);
    EXPECT_EQ(config.LastCacheExpiration(), 2h);
    config.Activate();
    EXPECT_EQ(config.GetValue("time_of_battle").text, "180");

    // With failure set, the value 60 is not taken over: Activate reports nothing new and 180
    // remains. The failed fetch still counts, which makes two.
    config.SetFetchStatus(FetchStatus::Failure);
    config.SetRemoteValues({{"time_of_battle", "60"}});
    config.Fetch(defaultCacheExpiration, [&](FetchStatus status) { fetches.push_back(status); });
    queue.Drain();
    EXPECT_EQ(fetches, (std::vector{FetchStatus::Success, FetchStatus::Failure}));
    EXPECT_FALSE(config.Activate());
    EXPECT_EQ(config.GetValue("time_of_battle").text, "180");
    EXPECT_EQ(config.FetchCount(), 2);
}

}  // namespace
}  // namespace sf
