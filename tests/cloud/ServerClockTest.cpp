/*
 * Checks how the clock fetches the server's time, derives the device-to-server difference from it
 * and keeps both in memory and in preferences. Each test scripts an answer, calls the clock and
 * drains the queue, because results only land once the queued work has run. The day in hub.now
 * decides whether a request goes out at all: a success blocks further requests for that day, a
 * failure does not.
 */
#include <gtest/gtest.h>

#include "CloudTestSupport.h"
#include "cloud/ServerClock.h"
#include "base/Log.h"

namespace sf {
namespace {

const std::string kEndpoint = "http://clock.test/getCurrTime";

struct ServerClockTest : ::testing::Test {
    test::MainThreadQueue queue;
    test::ScriptedDatabase server;
    InProcessHttpClient http{server.Handler(), queue.Poster()};
    test::TestHub hub;
    // The lambda reads hub.now at each call, so a test moves the clock's day by changing that
    // field. The members above come first because this one is built from them.
    ServerClock clock{http, kEndpoint, [this] { return hub.now; }, queue.Poster()};

    std::size_t RequestCount() const { return http.SentRequests().size(); }
    std::string Stored(std::string_view key) const { return GameMaster::Prefs()->GetString(key, "unset"); }
};

TEST_F(ServerClockTest, FirstSuccessSetsTheDifferenceAndStoresOnTheNextFrame) {
    server.Answer(HttpMethod::Get, "/getCurrTime", 200, "63900040000");
    clock.UpdateCurrServerTime();
    queue.Drain();

    const std::int64_t today = ServerClock::StartOfDay(hub.now);
    // A day starts at a multiple of 86400 seconds: 63900000000 leaves 28800, so the start is
    // 63899971200.
    EXPECT_EQ(today, 63900000000 - 63900000000 % 86400);
    EXPECT_EQ(ServerClock::GetCurrServerTime(), 63900040000);
    EXPECT_EQ(GameMaster::LastTimeCallServer(), today);
    EXPECT_EQ(GameMaster::DeltaTimeWithServer(), hub.now - 63900040000);
    EXPECT_EQ(GameMaster::FirstTimeInstallApp(), 63900040000);
    EXPECT_EQ(Stored(kCurrServerTime.key), "63900040000");
    EXPECT_EQ(Stored(kLastTimeCallServer.key), std::to_string(today));
    EXPECT_EQ(Stored(kDeltaTimeWithServer.key), std::to_string(hub.now - 63900040000));
    EXPECT_EQ(Stored(kFirstTimeInstallApp.key), "63900040000");

    // Same day: no second request. A later day: the time moves, the difference stays.
    clock.UpdateCurrServerTime();
    EXPECT_EQ(RequestCount(), 1u);
    const std::int64_t firstDelta = GameMaster::DeltaTimeWithServer();
    // The device moves on by 86400 but the server's answer by 90000, so a recomputed difference
    // would be off by 3600 and fail the check below.
    hub.now += 86400;
    server.Answer(HttpMethod::Get, "/getCurrTime", 200, "63900130000");
    clock.UpdateCurrServerTime();
    queue.Drain();
    EXPECT_EQ(RequestCount(), 2u);
    EXPECT_EQ(ServerClock::GetCurrServerTime(), 63900130000);
    EXPECT_EQ(GameMaster::DeltaTimeWithServer(), firstDelta);
    EXPECT_EQ(GameMaster::FirstTimeInstallApp(), 63900040000);
    EXPECT_EQ(Stored(kFirstTimeInstallApp.key), "63900040000");
}

TEST_F(ServerClockTest, FailuresAndUnusableAnswersChangeNothingAndAreAskedAgain) {
    LogCapture log;
    http.SetReachable(false);
    clock.UpdateCurrServerTime();
    queue.Drain();
    EXPECT_TRUE(log.Contains("GetCurrTimeFromServer ERROR: "));

    http.SetReachable(true);
    // Zero and negative numbers parse but are no usable time; the other two are no number at all.
    for (const char* answer : {"0", "-5", "soon", ""}) {
        server.Answer(HttpMethod::Get, "/getCurrTime", 200, answer);
        clock.UpdateCurrServerTime();
        queue.Drain();
    }
    server.Answer(HttpMethod::Get, "/getCurrTime", 503, "busy");
    clock.UpdateCurrServerTime();
    queue.Drain();

    // Every call after a failure asks again; nothing was set or stored.
    EXPECT_EQ(RequestCount(), 6u);
    EXPECT_EQ(GameMaster::CurrServerTime(), 0);
    EXPECT_EQ(GameMaster::LastTimeCallServer(), 0);
    EXPECT_EQ(GameMaster::FirstTimeInstallApp(), 0);
    EXPECT_EQ(Stored(kCurrServerTime.key), "unset");
}

}  // namespace
}  // namespace sf
