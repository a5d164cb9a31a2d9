/*
 * Keeps channels, scheduled notifications, permissions and the push token in memory, with settings
 * that make sends fail or permissions be refused. A channel must be registered before a send to it
 * can succeed. Permission answers and tokens go through postToMainThread, so that function decides
 * when callbacks run.
 */
#include "platform/notifications/InProcessNotifications.h"

#include "base/Log.h"

namespace sf {

InProcessNotifications::InProcessNotifications(PostToMainThread postToMainThread)
    : postToMainThread(std::move(postToMainThread)) {}

// Registering an id again replaces the earlier channel.
bool InProcessNotifications::RegisterChannel(const NotificationChannel& channel) {
    if (channel.id.empty() || channel.name.empty()) return false;
    channels[channel.id] = channel;
    return true;
}

std::optional<NotificationId> InProcessNotifications::SendNotification(const LocalNotification& notification,
                                                                       std::string_view channelId) {
    // Tested before the channel: with failingSends at 2, the next two sends fail whatever their
    // channel, and neither uses up an id.
    if (failingSends > 0) {
        --failingSends;
        LogError("Notifications: sending failed");
        return std::nullopt;
    }
    if (!channels.contains(channelId)) return std::nullopt;
    const NotificationId id = nextId++;
    scheduled.push_back({id, std::string(channelId), notification});
    return id;
}

void InProcessNotifications::Cancel(NotificationId id) {
    std::erase_if(scheduled, [id](const StoredNotification& stored) { return stored.id == id; });
}

void InProcessNotifications::RequestPermission(std::string_view permission, PermissionCallback onAnswered) {
    ++permissionRequestCount;
    if (isGrantingOnRequest) granted.emplace(permission);
    // The answer is fixed when asked, so changing isGrantingOnRequest before the callback runs
    // does not alter it.
    postToMainThread([onAnswered = std::move(onAnswered), isGranted = isGrantingOnRequest] {
        if (onAnswered) onAnswered(isGranted);
    });
}

void InProcessNotifications::SetPushTokenReceiver(PushTokenReceiver receiver) {
    pushTokenReceiver = std::move(receiver);
    // A token that arrived before the receiver is delivered now, so either may come first.
    if (!pushToken.empty()) DeliverPushToken(pushToken);
}

void InProcessNotifications::DeliverPushToken(std::string token) {
    pushToken = std::move(token);
    if (!pushTokenReceiver) return;
    // Captures copies, so a receiver replaced in the meantime still gets this token.
    postToMainThread([receiver = pushTokenReceiver, token = pushToken] { receiver(token); });
}

}  // namespace sf
