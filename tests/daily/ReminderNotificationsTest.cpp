// The local reminders scheduled at a home load, read back from the in-process
// notification service: which texts, at which times, from the day of the first play.
#include <gtest/gtest.h>

#include <map>

#include "DailyHub.h"
#include "home/ReminderNotifications.h"
#include "platform/notifications/InProcessNotifications.h"
#include "session/Localize.h"

namespace sf {
namespace {

// A home load is played by setting the profile's clock and the first play time, then calling
// ClearNotification, which cancels what is pending and schedules anew. The in-process service
// keeps the scheduled notifications, and the tests turn their texts back into keys and their fire
// times into delays. Two clocks are involved: the profile's time decides which reminders are due,
// while fire times are measured from a fixed wall time.
constexpr std::int64_t kDay = 86400;
// Midnight starting the first play's day.
constexpr std::int64_t kD = test::kNoon - 43200;
const auto kWallNow = std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000));

class ReminderTest : public ::testing::Test {
protected:
    // The language must be loaded first, since reminders are recognised by comparing their text
    // with translated terms.
    ReminderTest() { EXPECT_FALSE(Localize::loadLanguage(1).has_value()); }

    // Key → seconds from now of every scheduled reminder, after a home load at `now`
    // by a player who first played at `start`.
    std::multimap<std::string, std::int64_t> LoadHomeAt(std::int64_t now, std::int64_t start) {
        profile.now = now;
        GameMaster::SetStartTimePlayGame(start);
        reminders.ClearNotification();
        std::multimap<std::string, std::int64_t> scheduled;
        for (const StoredNotification& stored : notifications.Scheduled()) {
            EXPECT_EQ(stored.channelId, "reminder");
            EXPECT_EQ(stored.notification.title, Localize::translate("ARE_YOU_READY"));
            EXPECT_EQ(stored.notification.smallIcon, "icon_0");
            EXPECT_EQ(stored.notification.largeIcon, "icon_1");
            const auto delay =
                std::chrono::duration_cast<std::chrono::seconds>(stored.notification.fireTime - kWallNow);
            // Recovers the key from the text. A text that matches no key from 2 to 10 is left out,
            // so it shows up as a missing entry in the comparison.
            for (int n = 2; n <= 10; ++n) {
                const std::string key = "PUSH_MSG_" + std::to_string(n);
                if (stored.notification.text == Localize::translate(key))
                    scheduled.emplace(key, delay.count());
            }
        }
        return scheduled;
    }

    test::DailyHub profile{1};
    // Work handed to the service runs at once on the calling thread, so the schedule can be read
    // as soon as ClearNotification returns.
    InProcessNotifications notifications{[](std::function<void()> work) { work(); }};
    // The first clock reads profile.now at each call, which lets LoadHomeAt move the time without
    // rebuilding the object.
    ReminderNotifications reminders{notifications, [this] { return profile.now; }, [] { return kWallNow; },
                                    8};
};

TEST_F(ReminderTest, TheScheduleFollowsTheDaysSinceTheFirstPlay) {
    using Schedule = std::multimap<std::string, std::int64_t>;
    struct Row {
        const char* when;
        std::int64_t now, start;
        Schedule expected;  // seconds from now
    };
    const std::int64_t at10 = kD + 10 * 3600, at21 = kD + 21 * 3600;
    // Offsets count from the midnight that starts the first play's day: 129600 is noon on day 1,
    // 302400 noon on day 3, and 244800 is 20:00 on day 2. For a first play at 21:00 the first
    // delay is 129600 - 75600 = 54000 seconds, or 15 hours. Exactly three days in, nothing is
    // scheduled, yet 100 seconds later PUSH_MSG_5 is.
    const Row rows[] = {
        {"first play at 21:00",
         at21,
         at21,
         {{"PUSH_MSG_2", kD + 129600 - at21},
          {"PUSH_MSG_4", kD + 302400 - at21},
          {"PUSH_MSG_7", kD + 561600 - at21}}},
        {"first play at 10:00",
         at10,
         at10,
         {{"PUSH_MSG_2", kDay}, {"PUSH_MSG_4", kD + 302400 - at10}, {"PUSH_MSG_7", kD + 561600 - at10}}},
        {"day 1",
         kD + kDay + 3600,
         at10,
         {{"PUSH_MSG_3", 244800 - kDay - 3600},
          {"PUSH_MSG_4", 302400 - kDay - 3600},
          {"PUSH_MSG_7", 561600 - kDay - 3600}}},
        {"exactly D + 259,200", kD + 3 * kDay, at10, {}},
        {"day 3", kD + 3 * kDay + 100, at10, {{"PUSH_MSG_5", 417600 - 3 * kDay - 100}}},
        {"day 4", kD + 4 * kDay + 100, at10, {{"PUSH_MSG_6", 504000 - 4 * kDay - 100}}},
        {"day 5", kD + 5 * kDay + 100, at10, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.when);
        EXPECT_EQ(LoadHomeAt(row.now, row.start), row.expected);
    }
}

TEST_F(ReminderTest, FromTheSixthDayOneReminderGoesOutForTomorrowNoonOrEvening) {
    std::map<std::string, int> keys;
    std::map<std::int64_t, int> times;
    for (int load = 0; load < 200; ++load) {
        // Starts one second into day 6 and moves 977 seconds per load, so the 200 loads reach into
        // day 8 and cover many times of day.
        const std::int64_t now = kD + 6 * kDay + 1 + load * 977;
        const auto scheduled = LoadHomeAt(now, kD + 10 * 3600);
        ASSERT_EQ(scheduled.size(), 1u);
        // Relies on server days starting at multiples of 86400. A reminder for tomorrow noon then
        // gives 86400 + 43200 after this midnight.
        const std::int64_t midnight = now - now % kDay;
        ++keys[scheduled.begin()->first];
        const std::int64_t fireTime = now + scheduled.begin()->second;
        ++times[fireTime - midnight];
    }
    // The sizes are checked before the lookups below, because operator[] on a map inserts a
    // missing key and would change the count.
    EXPECT_EQ(keys.size(), 3u);
    for (const char* key : {"PUSH_MSG_8", "PUSH_MSG_9", "PUSH_MSG_10"}) EXPECT_GT(keys[key], 0) << key;
    EXPECT_EQ(times.size(), 2u);
    EXPECT_GT(times[kDay + 12 * 3600], 0) << "tomorrow at noon";
    EXPECT_GT(times[kDay + 20 * 3600], 0) << "tomorrow at 20:00";
}

TEST_F(ReminderTest, EverythingPendingIsCancelledAndTheSwitchOnlyStopsScheduling) {
    LoadHomeAt(kD + 10 * 3600, kD + 10 * 3600);
    ASSERT_EQ(notifications.Scheduled().size(), 3u);
    // The count keeps growing over the service's life, so the check below compares with this
    // starting value.
    const int displayedCancels = notifications.CancelAllDisplayedCount();
    // With the switch at 0 the old reminders are still cancelled, but no new ones are put in their
    // place.
    reminders.enableSendLocalPush = [] { return 0; };
    reminders.ClearNotification();
    EXPECT_TRUE(notifications.Scheduled().empty());
    EXPECT_EQ(notifications.CancelAllDisplayedCount(), displayedCancels + 1);

    // A failed send skips only its own reminder.
    reminders.enableSendLocalPush = [] { return 1; };
    notifications.FailNextSends(1);
    // The same load scheduled three reminders at the top of this test, so one failed send leaves
    // two.
    EXPECT_EQ(LoadHomeAt(kD + 10 * 3600, kD + 10 * 3600).size(), 2u);
    const NotificationChannel& channel = notifications.Channels().at("reminder");
    EXPECT_EQ(channel.name, "Reminder Channel");
    EXPECT_EQ(channel.description, "Reminder notifications");
    EXPECT_EQ(channel.importance, NotificationImportance::High);
}

TEST_F(ReminderTest, PermissionIsAskedOnlyWhileMissing) {
    // The service grants on the first request, so the second call finds the permission in place
    // and must not ask again.
    notifications.SetGrantsOnRequest(true);
    reminders.RequestLocalPushPermitsion();
    reminders.RequestLocalPushPermitsion();
    EXPECT_EQ(notifications.PermissionRequestCount(), 1);
    EXPECT_TRUE(notifications.HasPermission(kPostNotificationsPermission));
}

}  // namespace
}  // namespace sf
