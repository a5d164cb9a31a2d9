/*
 * Runs one component on an engine stepped by hand to show that it drives two services from two
 * different clocks: an ad that counts frame time and a reminder that waits for a wall clock the
 * test moves itself.
 */
#include <gtest/gtest.h>

#include "StartUpFixture.h"
#include "platform/ads/HeadlessAdPresenter.h"
#include "platform/notifications/LocalNotifications.h"
#include "session/PlatformServicePump.h"

namespace sf::test {
namespace {

TEST(PlatformServicePump, FiresDueRemindersAndRunsHeadlessAdsOnTheFrameClock) {
    TemporaryFolder folder{"squadfall-startup"};
    Engine engine;
    auto now = std::chrono::system_clock::from_time_t(1714564800);
    // The clock is captured by reference, so adding to `now` later moves the time the
    // notifications see.
    LocalNotifications notifications(folder.Path(), engine.MainThreadPoster(), [&] { return now; });
    ASSERT_TRUE(
        notifications.RegisterChannel({"reminder", "Reminder Channel", "", NotificationImportance::High}));
    ASSERT_TRUE(notifications.SendNotification(
        {"ARE_YOU_READY", "PUSH_MSG_2", now + std::chrono::seconds(2), "", ""}, "reminder"));
    HeadlessAdPresenter presenter;
    std::optional<bool> watched;
    presenter.ShowAd("Android_Interstitial", AdKind::Interstitial, 1.5,
                     [&](bool isWatched) { watched = isWatched; });
    engine.CreateGameObject("GameMaster").AddComponent<PlatformServicePump>(&notifications, &presenter);

    // Two seconds of frames finish the 1.5 s ad but leave `now` untouched, so the reminder set for
    // two seconds ahead stays undisplayed.
    engine.RunFor(2.0f, 0.1f);
    EXPECT_EQ(watched, true) << "the ad ran its 1.5 s on frame time";
    EXPECT_TRUE(notifications.Displayed().empty()) << "not due yet";
    now += std::chrono::seconds(2);
    engine.RunFor(1.1f, 0.1f);
    EXPECT_EQ(notifications.Displayed().size(), 1u);
}

}  // namespace
}  // namespace sf::test
