// Local notifications for tests, in memory: channels and scheduled notifications
// as the local service keeps them, a permission the test grants or refuses,
// sends that can be made to fail, and a push token the test hands out.
// Permission answers and tokens come through the main-thread queue.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "platform/http/HttpClient.h"
#include "platform/notifications/LocalNotifications.h"

namespace sf {

class InProcessNotifications : public Notifications {
public:
    explicit InProcessNotifications(PostToMainThread postToMainThread);

    bool RegisterChannel(const NotificationChannel& channel) override;
    std::optional<NotificationId> SendNotification(const LocalNotification& notification,
                                                   std::string_view channelId) override;
    void Cancel(NotificationId id) override;
    void CancelAllDisplayed() override { ++cancelAllDisplayedCount; }
    void CancelAllScheduled() override { scheduled.clear(); }
    void CancelAll() override { scheduled.clear(); }
    bool HasPermission(std::string_view permission) const override { return granted.contains(permission); }
    void RequestPermission(std::string_view permission, PermissionCallback onAnswered) override;
    void SetPushTokenReceiver(PushTokenReceiver receiver) override;

    // The token the receiver gets (now, if one is set, and at each later call).
    void DeliverPushToken(std::string token);
    void SetGrantsOnRequest(bool grants) { isGrantingOnRequest = grants; }
    void FailNextSends(int count) { failingSends = count; }
    int PermissionRequestCount() const { return permissionRequestCount; }
    int CancelAllDisplayedCount() const { return cancelAllDisplayedCount; }
    const std::vector<StoredNotification>& Scheduled() const { return scheduled; }
    const std::map<std::string, NotificationChannel, std::less<>>& Channels() const { return channels; }

private:
    const PostToMainThread postToMainThread;
    std::map<std::string, NotificationChannel, std::less<>> channels;
    std::vector<StoredNotification> scheduled;
    std::set<std::string, std::less<>> granted;
    PushTokenReceiver pushTokenReceiver;
    std::string pushToken;
    bool isGrantingOnRequest = true;
    int failingSends = 0;
    int permissionRequestCount = 0;
    int cancelAllDisplayedCount = 0;
    NotificationId nextId = 1;
};

}  // namespace sf
