/*
 * Plans reminders from the day of the first play and hands them to the notification service.
 * ClearNotification empties the service and calls SendLocalPush, which takes the plan from
 * PlanReminders and sends each entry as a delay from now. Planning works on the local clock, while
 * sending adds the delay to the wall clock.
 */
#include "home/ReminderNotifications.h"

#include "base/Log.h"
#include "platform/notifications/Notifications.h"
#include "session/GameMaster.h"
#include "session/Localize.h"

namespace sf {
namespace {

constexpr std::int64_t kDay = 86400;
constexpr const char* kChannelId = "reminder";

std::int64_t DayStart(std::int64_t seconds) {
    std::int64_t remainder = seconds % kDay;
    // Rounds down for times before zero too: -1 belongs to the day starting at -86400, not to the
    // one starting at 0.
    if (remainder < 0) remainder += kDay;
    return seconds - remainder;
}

}  // namespace

std::vector<ReminderPlan> PlanReminders(std::int64_t now, std::int64_t startTimePlayGame,
                                        std::mt19937& random) {
    const std::int64_t N = now;
    // M is the time passed since today's midnight, D the midnight of the first day and h the hour
    // of the first play.
    const std::int64_t M = now - DayStart(now);
    const std::int64_t S = startTimePlayGame;
    const std::int64_t D = DayStart(S);
    const std::int64_t h = (S - D) / 3600;
    std::vector<ReminderPlan> plan;
    // A first play at 15:30 is followed up at 15:30 the next day; one before 8:00 or from 20:00 on
    // moves to noon of the next day (129600 s is 36 hours after D).
    if (N <= D + kDay) plan.push_back({"PUSH_MSG_2", h < 8 || h >= 20 ? D + 129600 : S + kDay});
    // The offsets count from D: 244800 s is 68 hours, so 20:00 two days after the first. Each
    // window closes before its reminder's time, so no delay is negative. A load 30 hours after D
    // plans messages 3, 4 and 7.
    if (D + kDay < N && N < D + 2 * kDay) plan.push_back({"PUSH_MSG_3", D + 244800});
    if (N < D + 3 * kDay) plan.push_back({"PUSH_MSG_4", D + 302400});
    if (D + 3 * kDay < N && N < D + 4 * kDay) plan.push_back({"PUSH_MSG_5", D + 417600});
    if (D + 4 * kDay < N && N < D + 5 * kDay) plan.push_back({"PUSH_MSG_6", D + 504000});
    if (N < D + 3 * kDay) plan.push_back({"PUSH_MSG_7", D + 561600});
    if (N > D + 6 * kDay) {
        // Picks one of messages 8 to 10 and, with even odds, noon or 20:00 tomorrow; `now - M` is
        // today's midnight.
        const int r = std::uniform_int_distribution<int>(0, 2)(random);
        const int e = std::uniform_int_distribution<int>(0, 9)(random);
        plan.push_back({"PUSH_MSG_" + std::to_string(8 + r), e < 5 ? now + 129600 - M : now + 158400 - M});
    }
    return plan;
}

ReminderNotifications::ReminderNotifications(Notifications& notifications, LocalClock localClock,
                                             WallClock wallClock, std::uint32_t seed)
    : notifications(notifications),
      localClock(std::move(localClock)),
      wallClock(std::move(wallClock)),
      random(seed) {}

void ReminderNotifications::RequestLocalPushPermitsion() {
    if (notifications.HasPermission(kPostNotificationsPermission)) return;
    notifications.RequestPermission(kPostNotificationsPermission, [](bool isGranted) {
        if (!isGranted) Log("Notification permission refused");
    });
}

void ReminderNotifications::ClearNotification() {
    // Cancelling comes first, or the new set would be removed with the old. It also runs before
    // the switch is read, so switching reminders off still clears those pending.
    notifications.CancelAllDisplayed();
    notifications.CancelAllScheduled();
    notifications.CancelAll();
    SendLocalPush();
}

void ReminderNotifications::SendLocalPush() {
    // An empty function counts as switched off.
    if (!enableSendLocalPush || enableSendLocalPush() == 0) return;
    Log("Send local push to device...");
    const std::int64_t now = localClock();
    for (const ReminderPlan& reminder : PlanReminders(now, GameMaster::StartTimePlayGame(), random)) {
        SendLocalNotificationMsg(reminder.textKey, reminder.fireTime - now);
    }
}

void ReminderNotifications::SendLocalNotificationMsg(const std::string& msgKey, std::int64_t delay) {
    const NotificationChannel channel{kChannelId, "Reminder Channel", "Reminder notifications",
                                      NotificationImportance::High};
    if (!notifications.RegisterChannel(channel)) {
        LogError("Reminder " + msgKey + " skipped: the channel could not be registered");
        return;
    }
    LocalNotification notification;
    notification.title = Localize::translate("ARE_YOU_READY");
    notification.text = Localize::translate(msgKey);
    // Only the delay crosses between the clocks: with a local time of 36000 and a reminder at
    // 129600, it fires 93600 s after the wall clock's present time.
    notification.fireTime = wallClock() + std::chrono::seconds(delay);
    notification.smallIcon = "icon_0";
    notification.largeIcon = "icon_1";
    if (!notifications.SendNotification(notification, kChannelId)) {
        LogError("Reminder " + msgKey + " skipped: it could not be sent");
    }
}

}  // namespace sf
