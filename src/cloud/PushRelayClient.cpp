/*
 * Builds JSON push payloads, posts them to the relay and turns payloads that come back into local
 * notifications. Each send method reads the sender's name at that moment, passes it to one of the
 * two payload builders and hands the result to callSendPush. Receiving runs the other way:
 * ListenForPushes opens the stream, and each arriving text goes through NotificationOfPush before
 * it is shown. The client holds no changing state of its own, so registering, sending and
 * listening do not depend on each other here.
 */
#include "cloud/PushRelayClient.h"

#include <chrono>
#include <utility>

#include "cloud/CloudPaths.h"
#include "platform/http/Url.h"
#include "base/Log.h"

namespace sf {

namespace {

// Fills the first "{0}" and leaves later ones alone; a format without one comes back unchanged.
// With the name "Ann", "{0} accept friend request!" becomes "Ann accept friend request!". The 3
// below is the length of the placeholder.
std::string ReplaceName(std::string format, std::string_view name) {
    const size_t at = format.find("{0}");
    if (at != std::string::npos) format.replace(at, 3, name);
    return format;
}

CloudJson Notification(std::string title, std::string body) {
    CloudJson notification = CloudJson::object();
    notification["title"] = std::move(title);
    notification["body"] = std::move(body);
    notification["badge"] = "1";
    return notification;
}

}  // namespace

CloudJson MakeFriendPushPayload(const TranslateFunction& translate, std::string_view senderName,
                                const std::string& receiverId, const std::string& friendId,
                                const std::string& msgId, int type, int mode, const std::string& map,
                                const std::string& room, std::int64_t time) {
    // Without a translate function the key itself is shown; the keys contain no "{0}", so the
    // sender's name is then absent from the body.
    const auto text = [&translate](std::string_view key) { return translate ? translate(key) : std::string(key); };
    CloudJson payload = CloudJson::object();
    payload["notification"] =
        Notification(text("PUSH_MESSAGE_TITLE_TYPE_1"), ReplaceName(text("PUSH_MESSAGE_BODY_TYPE_1"), senderName));
    CloudJson data = CloudJson::object();
    data["msg_id"] = msgId;
    data["friend_id"] = friendId;
    // Numbers are turned into text, so type 2 travels as "2" and a receiver has to parse it.
    data["type"] = std::to_string(type);
    data["mode"] = std::to_string(mode);
    data["map"] = map;
    data["room"] = room;
    data["time"] = std::to_string(time);
    payload["data"] = std::move(data);
    payload["to"] = receiverId;
    return payload;
}

CloudJson MakeRequestPushPayload(std::string_view senderName, const std::string& receiverId,
                                 const std::string& friendId, int type, std::int64_t time) {
    // Any type other than 3 gets the acceptance wording, so a new type needs its own case here.
    // These texts are fixed English and do not pass through a translation function.
    const bool isRequest = type == 3;
    CloudJson payload = CloudJson::object();
    payload["notification"] =
        Notification(isRequest ? "Friend Request" : "Accept friend request",
                     ReplaceName(isRequest ? "{0} send friend request to you!" : "{0} accept friend request!",
                                 senderName));
    CloudJson data = CloudJson::object();
    data["friend_id"] = friendId;
    data["type"] = std::to_string(type);
    data["time"] = std::to_string(time);
    payload["data"] = std::move(data);
    payload["to"] = receiverId;
    return payload;
}

PushRelayClient::PushRelayClient(CloudDatabase& database, std::function<std::string()> userName,
                                 TranslateFunction translate)
    : database(database), userName(std::move(userName)), translate(std::move(translate)) {}

// A failed request, an answer that is not an object and a missing or empty "push_token" all end as
// an empty token, which is logged and reported to the callback as nothing. The lambda captures the
// callback but not this client, so it does not need the client to be alive when the answer comes.
void PushRelayClient::RegisterPushToken(std::function<void(const std::optional<std::string>& token)> callback) {
    database.PostHttpRequest(database.paths().databaseURL() + "push/register", "",
                             [callback = std::move(callback)](const CloudAnswer& answer) {
                                 const std::optional<CloudJson> object =
                                     answer ? ParseCloudObject(*answer) : std::nullopt;
                                 const std::string token =
                                     object ? ReadCloudText(*object, "push_token", "") : std::string();
                                 if (token.empty()) LogError("RegisterPushToken: the relay issued no token");
                                 if (callback) callback(token.empty() ? std::nullopt : std::optional(token));
                             });
}

void PushRelayClient::SendPushNotificeToFriend(const std::string& receiverId, const std::string& friendId,
                                               const std::string& msgId, int type, int mode,
                                               const std::string& map, const std::string& room, std::int64_t time) {
    callSendPush(MakeFriendPushPayload(translate, userName ? userName() : "", receiverId, friendId, msgId, type,
                                       mode, map, room, time));
}

void PushRelayClient::SendPushNotificeFriendRequest(const std::string& receiverId, const std::string& friendId,
                                                    int type, std::int64_t time) {
    callSendPush(MakeRequestPushPayload(userName ? userName() : "", receiverId, friendId, type, time));
}

void PushRelayClient::SendPushNotificeAcceptFriendRequest(const std::string& receiverId,
                                                          const std::string& friendId, int type, std::int64_t time) {
    callSendPush(MakeRequestPushPayload(userName ? userName() : "", receiverId, friendId, type, time));
}

void PushRelayClient::callSendPush(const CloudJson& dataPush) {
    // A payload without a receiver is dropped silently, before any request is made.
    if (ReadCloudText(dataPush, "to", "").empty()) return;
    database.PostHttpRequest(database.paths().databaseURL() + "push/send", dataPush.dump(),
                             [](const CloudAnswer&) {});
}

std::optional<LocalNotification> NotificationOfPush(std::string_view payload) {
    const std::optional<CloudJson> object = ParseCloudObject(payload);
    if (!object) return std::nullopt;
    const auto notification = object->find("notification");
    if (notification == object->end() || !notification->is_object()) return std::nullopt;
    LocalNotification shown;
    shown.title = ReadCloudText(*notification, "title", "");
    shown.text = ReadCloudText(*notification, "body", "");
    shown.fireTime = std::chrono::system_clock::now();
    // One of the two texts is enough to show; a push with both empty shows nothing.
    if (shown.title.empty() && shown.text.empty()) return std::nullopt;
    return shown;
}

void PushRelayClient::ListenForPushes(PushStream& stream, Notifications& notifications,
                                      const std::string& pushToken, std::function<void()> onOpened,
                                      std::function<void(const std::string& payload)> onPush) {
    // The channel is registered before the stream opens, so that it is in place when the first
    // push is shown on it.
    notifications.RegisterChannel({std::string(kPushChannelId), "Friends", "Friend requests and invitations",
                                   NotificationImportance::High});
    // The token is percent-encoded because a character such as "&" or "+" would otherwise change
    // the meaning of the query.
    stream.Open(database.paths().databaseURL() + "push/stream?push_token=" + PercentEncode(pushToken),
                [&notifications, onPush = std::move(onPush)](const std::string& payload) {
                    if (std::optional<LocalNotification> shown = NotificationOfPush(payload))
                        notifications.SendNotification(*shown, kPushChannelId);
                    // Runs even when the payload gave no notification, so the caller also sees
                    // pushes that are not displayed.
                    if (onPush) onPush(payload);
                },
                std::move(onOpened));
}

}  // namespace sf
