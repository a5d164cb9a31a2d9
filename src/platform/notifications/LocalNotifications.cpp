/*
 * Holds channels, permissions, the push token and the scheduled and displayed lists in memory and
 * mirrors them to one JSON file. The constructor fills the members through Load; a method that
 * changes them then rewrites the whole file through Save. A notification enters the scheduled list
 * in SendNotification, moves to the displayed list when FireDue finds its time reached, and leaves
 * either list by a cancel call. Permission answers and the token go out through postToMainThread;
 * the members themselves have no lock.
 */
#include "platform/notifications/LocalNotifications.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "base/Log.h"
#include "platform/device/AtomicFile.h"
#include "platform/device/DeviceIdentifier.h"

namespace sf {
namespace {

using nlohmann::json;

// Displayed notifications a player never dismissed are kept only this long a list.
constexpr std::size_t kMaximumDisplayed = 50;
constexpr std::size_t kMaximumScheduled = 500;
constexpr std::size_t kMaximumTextBytes = 4096;

// The texts come from a file on disk: control bytes become spaces so a text cannot forge log lines.
std::string ForLog(std::string text) {
    for (char& c : text) {
        // The cast matters where char is signed: bytes of 0x80 and above, as in UTF-8 letters,
        // would be negative there, count as below 0x20 and be blanked.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    }
    return text;
}

std::int64_t ToSeconds(std::chrono::system_clock::time_point time) {
    // Fractions of a second are cut off, so a fire time of 100.9 s is stored as 100 and can fire
    // up to a second earlier after a reload.
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

std::chrono::system_clock::time_point FromSeconds(std::int64_t seconds) {
    return std::chrono::system_clock::time_point(std::chrono::seconds(seconds));
}

json ToJson(const StoredNotification& stored) {
    return {{"id", stored.id},
            {"channel", stored.channelId},
            {"title", stored.notification.title},
            {"text", stored.notification.text},
            {"fireTime", ToSeconds(stored.notification.fireTime)},
            {"smallIcon", stored.notification.smallIcon},
            {"largeIcon", stored.notification.largeIcon}};
}

// A missing member, a member of another type and a value that is no object at all give the same
// empty string, since find returns end() on a non-object. The callers decide whether empty is
// acceptable.
std::string Text(const json& object, const char* name) {
    const auto found = object.find(name);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::optional<StoredNotification> FromJson(const json& value) {
    if (!value.is_object()) return std::nullopt;
    const auto id = value.find("id");
    const auto fireTime = value.find("fireTime");
    if (id == value.end() || !id->is_number_integer() || fireTime == value.end() ||
        !fireTime->is_number_integer()) {
        return std::nullopt;
    }
    StoredNotification stored;
    stored.id = id->get<NotificationId>();
    stored.channelId = Text(value, "channel");
    stored.notification = {Text(value, "title"), Text(value, "text"),
                           FromSeconds(fireTime->get<std::int64_t>()), Text(value, "smallIcon"),
                           Text(value, "largeIcon")};
    // The id, the fire time and the channel are required; missing titles, texts or icons load as
    // empty strings. An entry with id 0 is dropped, as ids are handed out from 1 upward.
    if (stored.id <= 0 || stored.channelId.empty()) return std::nullopt;
    return stored;
}

std::vector<StoredNotification> ReadList(const json& file, const char* name, bool& hasBadEntries) {
    std::vector<StoredNotification> list;
    const auto found = file.find(name);
    if (found == file.end() || !found->is_array()) return list;
    for (const json& entry : *found) {
        if (auto stored = FromJson(entry)) {
            list.push_back(std::move(*stored));
        } else {
            // The flag is raised here but not cleared, so Load can pass the same one for both
            // lists and log once.
            hasBadEntries = true;
        }
    }
    return list;
}

}  // namespace

LocalNotifications::LocalNotifications(std::filesystem::path dataFolder, PostToMainThread postToMainThread,
                                       NotificationClock clock)
    : filePath(std::move(dataFolder) / "notifications.json"),
      postToMainThread(std::move(postToMainThread)),
      clock(std::move(clock)) {
    Load();
}

void LocalNotifications::Load() {
    const auto text = ReadSmallFile(filePath, 4 << 20);
    if (!text) return;
    // With exceptions turned off, malformed text gives a discarded value, which is not an object
    // either, so the check below covers broken JSON as well as a valid array or number.
    const json file = json::parse(*text, nullptr, false);
    if (!file.is_object()) {
        LogError("Notifications: " + filePath.string() +
                 " cannot be read; set aside as .bad, starting empty");
        std::error_code ignored;
        std::filesystem::rename(filePath, filePath.string() + ".bad", ignored);
        return;
    }
    bool hasBadEntries = false;
    if (const auto found = file.find("channels"); found != file.end() && found->is_array()) {
        for (const json& entry : *found) {
            NotificationChannel channel{Text(entry, "id"), Text(entry, "name"), Text(entry, "description")};
            const auto importance = entry.is_object() ? entry.find("importance") : entry.end();
            if (importance != entry.end() && importance->is_number_integer()) {
                channel.importance =
                    static_cast<NotificationImportance>(std::clamp(importance->get<int>(), 0, 4));
            }
            if (channel.id.empty()) {
                hasBadEntries = true;
                continue;
            }
            // The key is copied from channel.id before the assignment moves the channel, because
            // std::move alone is only a cast. If the file repeats an id, its last entry stays.
            channels[channel.id] = std::move(channel);
        }
    }
    if (const auto found = file.find("permissions"); found != file.end() && found->is_array()) {
        for (const json& permission : *found) {
            if (permission.is_string()) permissions.insert(permission.get<std::string>());
        }
    }
    scheduled = ReadList(file, "scheduled", hasBadEntries);
    displayed = ReadList(file, "displayed", hasBadEntries);
    pushToken = Text(file, "pushToken");
    NotificationId highest = 0;
    for (const auto* list : {&scheduled, &displayed}) {
        for (const StoredNotification& stored : *list) highest = std::max(highest, stored.id);
    }
    const auto storedNext = file.find("nextId");
    // Takes the larger of the stored counter and one past the highest listed id, so a new id
    // cannot match a listed one: with ids up to 7 and a stored 4 the next is 8, with empty lists
    // and a stored 12 it is 12.
    nextId = std::max(highest + 1, storedNext != file.end() && storedNext->is_number_integer()
                                       ? storedNext->get<NotificationId>()
                                       : 1);
    if (hasBadEntries)
        LogError("Notifications: unreadable entries in " + filePath.string() + " were dropped");
}

void LocalNotifications::Save() const {
    json file = {{"nextId", nextId},          {"pushToken", pushToken},     {"permissions", permissions},
                 {"channels", json::array()}, {"scheduled", json::array()}, {"displayed", json::array()}};
    for (const auto& [id, channel] : channels) {
        file["channels"].push_back({{"id", channel.id},
                                    {"name", channel.name},
                                    {"description", channel.description},
                                    {"importance", static_cast<int>(channel.importance)}});
    }
    for (const StoredNotification& stored : scheduled) file["scheduled"].push_back(ToJson(stored));
    for (const StoredNotification& stored : displayed) file["displayed"].push_back(ToJson(stored));
    // The replace handler writes U+FFFD in place of invalid UTF-8, where the default handler would
    // throw on a title or text with broken bytes.
    WriteFileAtomically(filePath, file.dump(2, ' ', false, json::error_handler_t::replace) + "\n");
}

bool LocalNotifications::RegisterChannel(const NotificationChannel& channel) {
    if (channel.id.empty() || channel.name.empty()) {
        LogError("Notifications: a channel needs an id and a name");
        return false;
    }
    channels[channel.id] = channel;
    Save();
    return true;
}

std::optional<NotificationId> LocalNotifications::SendNotification(const LocalNotification& notification,
                                                                   std::string_view channelId) {
    if (!channels.contains(channelId)) {
        LogError("Notifications: unknown channel \"" + std::string(channelId.substr(0, 64)) + "\"");
        return std::nullopt;
    }
    if ((notification.title.empty() && notification.text.empty()) ||
        notification.title.size() > kMaximumTextBytes || notification.text.size() > kMaximumTextBytes) {
        LogError("Notifications: a notification needs a title or text of at most 4096 bytes");
        return std::nullopt;
    }
    if (scheduled.size() >= kMaximumScheduled) {
        LogError("Notifications: too many scheduled notifications; this one is dropped");
        return std::nullopt;
    }
    // The refusals above come first, so a refused notification uses up no id. The raised counter
    // is saved together with the entry, which keeps a later run from giving out the id again.
    const NotificationId id = nextId++;
    scheduled.push_back({id, std::string(channelId), notification});
    Save();
    return id;
}

void LocalNotifications::Cancel(NotificationId id) {
    const auto matches = [id](const StoredNotification& stored) { return stored.id == id; };
    const std::size_t removed = std::erase_if(scheduled, matches) + std::erase_if(displayed, matches);
    if (removed > 0) Save();
}

void LocalNotifications::CancelAllDisplayed() {
    displayed.clear();
    Save();
}

void LocalNotifications::CancelAllScheduled() {
    scheduled.clear();
    Save();
}

void LocalNotifications::CancelAll() {
    scheduled.clear();
    displayed.clear();
    Save();
}

bool LocalNotifications::HasPermission(std::string_view permission) const {
    return permissions.contains(permission);
}

void LocalNotifications::RequestPermission(std::string_view permission, PermissionCallback onAnswered) {
    if (!permissions.contains(permission)) {
        permissions.emplace(permission);
        Save();
    }
    postToMainThread([onAnswered = std::move(onAnswered)] {
        if (onAnswered) onAnswered(true);
    });
}

void LocalNotifications::SetPushTokenReceiver(PushTokenReceiver receiver) {
    if (!receiver) return;
    if (pushToken.empty()) {
        // No push network reaches a desktop; the token still names this device to the cloud record.
        pushToken = GenerateDeviceIdentifier() + GenerateDeviceIdentifier();
        // Two identifiers must give 64 characters together; any other length counts as a failure.
        // The cleared token is not saved, so the next call tries again, and this receiver is not
        // called.
        if (pushToken.size() != 64) {
            pushToken.clear();
            LogError("Notifications: no push token, the random source failed");
            return;
        }
        Save();
    }
    // The receiver is not kept as a member; it travels with its own copy of the token.
    postToMainThread([receiver = std::move(receiver), token = pushToken] { receiver(token); });
}

int LocalNotifications::FireDue() {
    const auto now = clock();
    int fired = 0;
    for (auto it = scheduled.begin(); it != scheduled.end();) {
        if (it->notification.fireTime > now) {
            ++it;
            continue;
        }
        Log("Notification: " + ForLog(it->notification.title) + ": " + ForLog(it->notification.text));
        // The displayed list is a separate vector, so growing it leaves the iterator into
        // scheduled valid. The erase then returns the next entry, which is why this branch does
        // not advance the iterator itself.
        displayed.push_back(std::move(*it));
        it = scheduled.erase(it);
        ++fired;
    }
    if (fired == 0) return 0;
    if (displayed.size() > kMaximumDisplayed) {
        // New entries are appended, so those shown first sit at the front: with 53 entries the
        // first 3 go and 50 stay.
        displayed.erase(displayed.begin(), displayed.end() - kMaximumDisplayed);
    }
    Save();
    return fired;
}

}  // namespace sf
