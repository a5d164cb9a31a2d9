// The local reminders that invite the player back: at every home load all pending
// local notifications are cancelled and a fresh set (at most three) is scheduled on
// the channel "reminder", timed from the day of the first play. The remote switch
// `GetEnableSendLocalPush` turns the scheduling off; cancelling always happens.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "session/GameMaster.h"
#include "session/TimeValue.h"

namespace sf {

class Notifications;

struct ReminderPlan {
    std::string textKey;        // "PUSH_MSG_2" to "PUSH_MSG_10"
    std::int64_t fireTime = 0;  // profile seconds on the local clock
};

// The reminders due for a home load at local time `now` by a player who first
// played at `startTimePlayGame` (both profile seconds), in schedule order.
std::vector<ReminderPlan> PlanReminders(std::int64_t now, std::int64_t startTimePlayGame,
                                        std::mt19937& random);

class ReminderNotifications {
public:
    using WallClock = std::function<std::chrono::system_clock::time_point()>;

    ReminderNotifications(Notifications& notifications, LocalClock localClock, WallClock wallClock,
                          std::uint32_t seed = std::random_device{}());

    // 1 s after a home load: asks for the notification permission when it is missing.
    void RequestLocalPushPermitsion();
    // 1.5 s after a home load: cancels everything pending, then `SendLocalPush`.
    void ClearNotification();
    void SendLocalPush();
    // One reminder `delay` seconds from now; a failure is logged and skipped.
    void SendLocalNotificationMsg(const std::string& msgKey, std::int64_t delay);

    // The remote switch (`GameMaster.GetEnableSendLocalPush`); replaceable for tools and tests.
    std::function<std::int32_t()> enableSendLocalPush = &GameMaster::GetEnableSendLocalPush;

private:
    Notifications& notifications;
    const LocalClock localClock;
    const WallClock wallClock;
    std::mt19937 random;
};

}  // namespace sf
