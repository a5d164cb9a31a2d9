// Local notifications and the push-token receiver: register channels, schedule
// a notification on a channel for a wall-clock time, cancel one or all (displayed,
// scheduled, or both), the runtime notification permission, and the receiver of
// this device's push token. Main thread; callbacks arrive on the main thread.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sf {

// The permission a phone asks for before it shows notifications.
inline constexpr std::string_view kPostNotificationsPermission = "android.permission.POST_NOTIFICATIONS";

enum class NotificationImportance { None = 0, Min = 1, Low = 2, Default = 3, High = 4 };

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    NotificationImportance importance = NotificationImportance::Default;
};

struct LocalNotification {
    std::string title;
    std::string text;
    std::chrono::system_clock::time_point fireTime;
    std::string smallIcon;
    std::string largeIcon;
};

using NotificationId = int;
using PermissionCallback = std::function<void(bool isGranted)>;
using PushTokenReceiver = std::function<void(const std::string& token)>;

class Notifications {
public:
    virtual ~Notifications() = default;

    // False (logged) for a channel without an id or name.
    virtual bool RegisterChannel(const NotificationChannel& channel) = 0;
    // The new notification's id; nothing (logged) when the channel is unknown or the notification empty.
    virtual std::optional<NotificationId> SendNotification(const LocalNotification& notification,
                                                           std::string_view channelId) = 0;
    virtual void Cancel(NotificationId id) = 0;
    virtual void CancelAllDisplayed() = 0;
    virtual void CancelAllScheduled() = 0;
    virtual void CancelAll() = 0;

    virtual bool HasPermission(std::string_view permission) const = 0;
    virtual void RequestPermission(std::string_view permission, PermissionCallback onAnswered) = 0;

    // The receiver gets the device's token once it is known, and again whenever it changes.
    virtual void SetPushTokenReceiver(PushTokenReceiver receiver) = 0;
};

}  // namespace sf
