// Push notifications between friends through the cloud's push relay. The relay issues
// this device's push token (POST "push/register") and stores it in the user record;
// a sender posts a notification payload to "push/send" with its own cloud token, and
// the relay, after checking the sender and its relation to the receiver, writes the
// same payload to the receiver's open notification stream ("push/stream"). No device
// ever holds the relay's key or reads another user's push token, so the payload's
// "to" names the receiver's user id. Payloads (members in this order, every value a
// JSON string):
//   types 1 and 2: {"notification": {"title", "body", "badge": "1"},
//                   "data": {"msg_id", "friend_id", "type", "mode", "map", "room", "time"}, "to"}
//   types 3 and 4: {"notification": {"title", "body", "badge": "1"},
//                   "data": {"friend_id", "type", "time"}, "to"}
// Sends are fire and forget. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "cloud/CloudDatabase.h"
#include "platform/notifications/Notifications.h"
#include "platform/notifications/PushStream.h"

namespace sf {

// The translation of a localisation key (the key itself when there is none).
using TranslateFunction = std::function<std::string(std::string_view key)>;

// The channel pushes are shown on.
inline constexpr std::string_view kPushChannelId = "friends";

// Type 1 (ask to play) or 2 (friend-room invitation); `senderName` fills "{0}" of the body.
CloudJson MakeFriendPushPayload(const TranslateFunction& translate, std::string_view senderName,
                                const std::string& receiverId, const std::string& friendId,
                                const std::string& msgId, int type, int mode, const std::string& map,
                                const std::string& room, std::int64_t time);
// Type 3 (friend request) or 4 (request accepted).
CloudJson MakeRequestPushPayload(std::string_view senderName, const std::string& receiverId,
                                 const std::string& friendId, int type, std::int64_t time);

class PushRelayClient {
public:
    PushRelayClient(CloudDatabase& database, std::function<std::string()> userName, TranslateFunction translate);

    // Asks the relay for this device's token; the callback gets it, or nothing on failure.
    void RegisterPushToken(std::function<void(const std::optional<std::string>& token)> callback);

    void SendPushNotificeToFriend(const std::string& receiverId, const std::string& friendId,
                                  const std::string& msgId, int type, int mode, const std::string& map,
                                  const std::string& room, std::int64_t time);
    void SendPushNotificeFriendRequest(const std::string& receiverId, const std::string& friendId, int type,
                                       std::int64_t time);
    // `friendId` is the user whose request is accepted (the receiver).
    void SendPushNotificeAcceptFriendRequest(const std::string& receiverId, const std::string& friendId, int type,
                                             std::int64_t time);
    // POSTs the payload to the relay; the answer is dropped.
    void callSendPush(const CloudJson& dataPush);

    // Keeps the stream of `pushToken` open on `stream` and shows every push that arrives
    // as a local notification on the "friends" channel (registered here), then hands its
    // payload to onPush; onOpened runs whenever the stream is (re)opened.
    // `notifications` must outlive the stream.
    void ListenForPushes(PushStream& stream, Notifications& notifications, const std::string& pushToken,
                         std::function<void()> onOpened = {},
                         std::function<void(const std::string& payload)> onPush = {});

private:
    CloudDatabase& database;
    const std::function<std::string()> userName;
    const TranslateFunction translate;
};

// The notification a push payload shows: its "notification" title and body; nothing
// when the payload is not such an object.
std::optional<LocalNotification> NotificationOfPush(std::string_view payload);

}  // namespace sf
