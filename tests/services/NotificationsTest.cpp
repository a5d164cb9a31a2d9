/*
 * Checks local notifications that are stored in a folder and fired by a clock the test controls.
 * Starting another service on the same folder stands for an app restart, and is also how the tests
 * see what was really written to disk. Time moves only when a test changes the fixture's now, so
 * nothing waits for a real delay. Permission answers and push tokens come through the queue and
 * need a drain.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "MainThreadQueue.h"
#include "TemporaryFolder.h"
#include "base/Log.h"
#include "platform/notifications/LocalNotifications.h"

namespace sf {
namespace {

using namespace std::chrono_literals;

class LocalNotificationsTest : public ::testing::Test {
protected:
    std::unique_ptr<LocalNotifications> Start() {
        // The clock reads the fixture's field at each call, so advancing now also moves time for
        // services that are already running.
        return std::make_unique<LocalNotifications>(folder.Path(), queue.Poster(), [this] { return now; });
    }
    // The fire time is absolute and fixed when the reminder is built; changing now later does not
    // shift it.
    LocalNotification Reminder(std::string text, std::chrono::seconds delay) const {
        return {"ARE YOU READY?", std::move(text), now + delay, "icon_0", "icon_1"};
    }

    test::MainThreadQueue queue;
    test::TemporaryFolder folder{"squadfall-services"};
    std::chrono::system_clock::time_point now = std::chrono::system_clock::from_time_t(1714564800);
    const NotificationChannel reminder{"reminder", "Reminder Channel", "Reminder notifications",
                                       NotificationImportance::High};
};

TEST_F(LocalNotificationsTest, ScheduledRemindersSurviveARestartAndFireWhenDue) {
    {
        // The inner scope destroys this service before the next one loads the folder.
        auto service = Start();
        ASSERT_TRUE(service->RegisterChannel(reminder));
        ASSERT_TRUE(service->SendNotification(Reminder("Come back", 3600s), "reminder"));
        ASSERT_TRUE(service->SendNotification(Reminder("Tomorrow", 86400s), "reminder"));
    }
    auto service = Start();
    ASSERT_EQ(service->Scheduled().size(), 2u);
    EXPECT_EQ(service->Scheduled()[0].notification.smallIcon, "icon_0");
    EXPECT_EQ(service->FireDue(), 0);

    LogCapture capture;
    // Reaches the first reminder's fire time to the second. The other one, due after 86400
    // seconds, stays scheduled.
    now += 3600s;
    EXPECT_EQ(service->FireDue(), 1) << "due exactly at its fire time";
    EXPECT_TRUE(capture.Contains("Notification: ARE YOU READY?: Come back"));
    EXPECT_EQ(Start()->Displayed().size(), 1u) << "the firing is stored";

    // Clears what is still waiting but leaves the displayed entry; CancelAll further down removes
    // that too.
    service->CancelAllScheduled();
    EXPECT_TRUE(Start()->Scheduled().empty());
    EXPECT_EQ(Start()->Displayed().size(), 1u);
    service->CancelAll();
    EXPECT_TRUE(Start()->Displayed().empty());
}

TEST_F(LocalNotificationsTest, RefusesUnknownChannelsAndEmptyNotificationsAndCancelsById) {
    auto service = Start();
    LogCapture capture;
    EXPECT_FALSE(service->RegisterChannel({"", "No id", "", NotificationImportance::Low}));
    // The channel is not registered yet at this point, so the same kind of reminder that works
    // below is refused.
    EXPECT_FALSE(service->SendNotification(Reminder("x", 10s), "reminder"));
    ASSERT_TRUE(service->RegisterChannel(reminder));
    EXPECT_FALSE(service->SendNotification({"", "", now, "", ""}, "reminder"));
    const auto first = service->SendNotification(Reminder("one", 10s), "reminder");
    const auto second = service->SendNotification(Reminder("two", 20s), "reminder");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    service->Cancel(*first);
    ASSERT_EQ(Start()->Scheduled().size(), 1u);
    EXPECT_EQ(Start()->Scheduled()[0].id, *second);
    // A third service, started after the first reminder was cancelled, must still number above the
    // second.
    EXPECT_GT(*Start()->SendNotification(Reminder("three", 5s), "reminder"), *second)
        << "ids are never reused";
}

TEST_F(LocalNotificationsTest, ADamagedFileIsSetAsideAndBadEntriesAreDropped) {
    const auto path = folder.Path() / "notifications.json";
    // Cut off in the middle of the array, so the whole file fails to parse and is renamed instead
    // of overwritten.
    std::ofstream(path) << "{\"scheduled\": [";
    LogCapture capture;
    EXPECT_TRUE(Start()->Scheduled().empty());
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "notifications.json.bad"));

    // Here the file parses, and entries are judged one by one: a text id and a bare 7 are dropped,
    // id 5 is kept. Its fire time equals now, yet loading alone does not fire it.
    std::ofstream(path, std::ios::trunc)
        << R"({"channels":[{"id":"reminder","name":"R"}],"scheduled":[{"id":"x"},7,)"
           R"({"id":5,"channel":"reminder","title":"T","text":"kept","fireTime":1714564800}]})";
    auto service = Start();
    ASSERT_EQ(service->Scheduled().size(), 1u);
    EXPECT_EQ(service->Scheduled()[0].notification.text, "kept");
    EXPECT_TRUE(capture.Contains("were dropped"));
    // The file holds no counter, so numbering continues from the highest kept id: 5 + 1 = 6.
    EXPECT_EQ(*service->SendNotification(Reminder("next", 1s), "reminder"), 6);
}

TEST_F(LocalNotificationsTest, PermissionAndPushTokenAreKeptForTheDevice) {
    auto service = Start();
    EXPECT_FALSE(service->HasPermission(kPostNotificationsPermission));
    // Starts empty so that a refusal can be told from an answer that has not arrived.
    std::optional<bool> isGranted;
    service->RequestPermission(kPostNotificationsPermission, [&](bool granted) { isGranted = granted; });
    std::string token;
    service->SetPushTokenReceiver([&](const std::string& received) { token = received; });
    EXPECT_TRUE(token.empty()) << "tokens arrive through the main-thread queue";
    queue.Drain();
    EXPECT_EQ(isGranted, true);
    EXPECT_EQ(token.size(), 64u);

    auto restarted = Start();
    EXPECT_TRUE(restarted->HasPermission(kPostNotificationsPermission));
    std::string again;
    restarted->SetPushTokenReceiver([&](const std::string& received) { again = received; });
    queue.Drain();
    EXPECT_EQ(again, token);
}

}  // namespace
}  // namespace sf
