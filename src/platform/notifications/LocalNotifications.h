// Local notifications of a desktop or headless run. Channels, scheduled and
// displayed notifications, granted permissions and this device's push token are
// kept in "notifications.json" in the data folder, replaced atomically at every
// change, so reminders scheduled in one run fire in a later one:
//   {"nextId": 4, "pushToken": "<64 hex digits>", "permissions": ["android.permission.POST_NOTIFICATIONS"],
//    "channels": [{"id": "reminder", "name": "...", "description": "...", "importance": 4}],
//    "scheduled": [{"id": 3, "channel": "reminder", "title": "...", "text": "...",
//                   "fireTime": <seconds since 1970 UTC>, "smallIcon": "icon_0", "largeIcon": "icon_1"}],
//    "displayed": [ same form ]}
// FireDue, called each frame on the engine clock, moves notifications whose time
// has come to the displayed list and shows them (the log on a headless run).
// A file that cannot be read is logged and set aside as "notifications.json.bad".
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include "platform/http/HttpClient.h"
#include "platform/notifications/Notifications.h"

namespace sf {

using NotificationClock = std::function<std::chrono::system_clock::time_point()>;

struct StoredNotification {
    NotificationId id = 0;
    std::string channelId;
    LocalNotification notification;
};

class LocalNotifications : public Notifications {
public:
    LocalNotifications(std::filesystem::path dataFolder, PostToMainThread postToMainThread,
                       NotificationClock clock = std::chrono::system_clock::now);

    bool RegisterChannel(const NotificationChannel& channel) override;
    std::optional<NotificationId> SendNotification(const LocalNotification& notification,
                                                   std::string_view channelId) override;
    void Cancel(NotificationId id) override;
    void CancelAllDisplayed() override;
    void CancelAllScheduled() override;
    void CancelAll() override;
    bool HasPermission(std::string_view permission) const override;
    // A desktop has no permission prompt: every request is granted and remembered.
    void RequestPermission(std::string_view permission, PermissionCallback onAnswered) override;
    void SetPushTokenReceiver(PushTokenReceiver receiver) override;

    // Shows every scheduled notification that is due; returns how many.
    int FireDue();

    const std::vector<StoredNotification>& Scheduled() const { return scheduled; }
    const std::vector<StoredNotification>& Displayed() const { return displayed; }

private:
    void Load();
    void Save() const;

    const std::filesystem::path filePath;
    const PostToMainThread postToMainThread;
    const NotificationClock clock;
    NotificationId nextId = 1;
    std::string pushToken;
    std::set<std::string, std::less<>> permissions;
    std::map<std::string, NotificationChannel, std::less<>> channels;
    std::vector<StoredNotification> scheduled;
    std::vector<StoredNotification> displayed;
};

}  // namespace sf
