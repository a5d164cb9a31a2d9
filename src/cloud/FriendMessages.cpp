/*
 * Builds the JSON messages friends send each other, posts them under the receiver's id in the
 * cloud database, reads back the local user's recent ones and prints their times. Sending and
 * listing ask for the local user's id on each call, and answer the callback with nothing when
 * there is no usable id or the request fails. Removing messages and setting the count take the id
 * from the caller and report no result. The stamp functions need no database: a message's time is
 * checked first, then split into days and seconds around the Unix epoch.
 */
#include "cloud/FriendMessages.h"

#include <chrono>
#include <cstdio>
#include <utility>

#include "base/Log.h"

namespace sf {

namespace {

constexpr std::int64_t kOneDaySeconds = 86400;
// 9999-12-31 23:59:59 on the time-value scale: the last moment a stamp can show.
constexpr std::int64_t kLastShownTime = 315537897599;

// Days since 1970-01-01 to a civil date (Howard Hinnant's algorithm), for any day in range.
void CivilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day) {
    // Moves day 0 to 0000-03-01, so that a leap day is the last day of its counted year. Day 0
    // becomes 719468: era 4, day 135080 of the era, year 369 of the era, day 306 of the year,
    // month index 10, which comes out as 1970-01-01.
    days += 719468;
    // Rounds down for negative days too, so dayOfEra stays within 0 to 146096 and fits the
    // unsigned arithmetic below.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    // January and February close the March-based year, so they belong to the next civil year.
    year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2);
}

}  // namespace

std::int64_t CurrentUtcTimeValue() {
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return sinceEpoch.count() + kSecondsFromYearOneToUnixEpoch;
}

std::optional<std::int64_t> ReadMessageTime(const CloudJson& message) {
    if (!message.is_object()) return std::nullopt;
    const auto found = message.find("time");
    if (found == message.end()) return std::nullopt;
    std::int64_t time = 0;
    // Also true for unsigned numbers. A floating-point value such as 5.0 is not an integer here
    // and ends in the last branch.
    if (found->is_number_integer()) {
        // Unsigned values past the signed range read as negative here, and fail below.
        time = found->is_number_unsigned() && found->get<std::uint64_t>() > static_cast<std::uint64_t>(kLastShownTime)
                   ? -1
                   : found->get<std::int64_t>();
    } else if (found->is_string()) {
        const std::optional<std::int64_t> parsed = ParseDecimalInteger(found->get_ref<const std::string&>());
        if (!parsed) return std::nullopt;
        time = *parsed;
    } else {
        return std::nullopt;
    }
    // One range check for both the number and the string form. The upper bound keeps the year at
    // four digits; 0 passes and is the first minute of year 1.
    if (time < 0 || time > kLastShownTime) return std::nullopt;
    return time;
}

std::string FormatMessageStamp(const CloudJson& message) {
    const std::optional<std::int64_t> time = ReadMessageTime(message);
    if (!time) return "";
    const std::int64_t sinceEpoch = *time - kSecondsFromYearOneToUnixEpoch;
    // Times before 1970 must round down, not toward zero. For -1 this gives day -1, and
    // secondOfDay becomes 86399, so the stamp reads 23:59 of the day before.
    const std::int64_t days = sinceEpoch >= 0 ? sinceEpoch / kOneDaySeconds : (sinceEpoch - kOneDaySeconds + 1) / kOneDaySeconds;
    const std::int64_t secondOfDay = sinceEpoch - days * kOneDaySeconds;
    std::int64_t year = 0;
    unsigned month = 0, day = 0;
    CivilFromDays(days, year, month, day);
    char text[96];
    // Seconds are dropped, not rounded: 3725 seconds into the day prints as 01:02.
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u %02lld:%02lld", static_cast<long long>(year), month, day,
                  static_cast<long long>(secondOfDay / 3600), static_cast<long long>(secondOfDay / 60 % 60));
    return text;
}

CloudJson MakeMessage(std::int64_t senderId, int type, std::int64_t time, const std::string& room,
                      const std::string& map, const std::string& msg, int mode) {
    CloudJson message = CloudJson::object();
    // The insertion order is the member order the header gives, so keep it when adding a member.
    message["friend_id"] = senderId;
    message["type"] = type;
    message["time"] = time;
    message["status"] = 0;
    message["msg"] = msg;
    message["room"] = room;
    message["map"] = map;
    message["mode"] = mode;
    return message;
}

// An empty clock is replaced here, so GetListFriendMessage can call utcClock without a check. An
// empty localUserId is kept and tested at each use.
FriendMessages::FriendMessages(CloudDatabase& database, std::function<std::string()> localUserId,
                               LocalClock utcClock)
    : database(database),
      localUserId(std::move(localUserId)),
      utcClock(utcClock ? std::move(utcClock) : LocalClock(CurrentUtcTimeValue)) {}

void FriendMessages::SendAskToPlay(const std::string& friendId, int type, std::int64_t time,
                                   const std::string& room, const std::string& map, const std::string& msg,
                                   int mode, MessageKeyCallback callback) {
    const std::string me = localUserId ? localUserId() : std::string();
    // "friend_id" is stored as a number, so an id that does not parse stops the send just as a
    // missing one does.
    const std::optional<std::int64_t> senderId = ParseDecimalInteger(me);
    if (!senderId || friendId.empty()) {
        LogError("SendAskToPlay: no user id; nothing sent");
        if (callback) callback(std::nullopt);
        return;
    }
    const std::string body = MakeMessage(*senderId, type, time, room, map, msg, mode).dump();
    database.PostHttpRequest(database.paths().Messages(friendId), body,
                             [callback = std::move(callback)](const CloudAnswer& answer) {
                                 if (!callback) return;
                                 const std::optional<CloudJson> named =
                                     answer ? ParseCloudObject(*answer) : std::nullopt;
                                 // Without a parsed object this is only a placeholder; the next
                                 // test looks at `named` first and so does not compare it.
                                 const auto name = named ? named->find("name") : CloudJson::const_iterator();
                                 if (!named || name == named->end() || !name->is_string()) {
                                     callback(std::nullopt);
                                     return;
                                 }
                                 callback(name->get<std::string>());
                             });
}

void FriendMessages::GetListFriendMessage(CloudObjectCallback callback) {
    const std::string me = localUserId ? localUserId() : std::string();
    if (me.empty()) {
        LogError("GetListFriendMessage: no user id; nothing sent");
        if (callback) callback(std::nullopt);
        return;
    }
    // The lower bound is taken when the list is asked for, 86400 seconds before now. A null answer
    // reaches the callback as nothing, like a failed read.
    database.GetHttpRequest(database.paths().MessagesSince(me, utcClock() - kOneDaySeconds),
                            [callback = std::move(callback)](const CloudAnswer& answer) {
                                if (callback) callback(answer ? ParseCloudObject(*answer) : std::nullopt);
                            });
}

void FriendMessages::RemoveOneMessage(const std::string& playerId, const std::string& msgId) {
    // Both ids are parts of the address, so an empty one would not name a single message.
    if (playerId.empty() || msgId.empty()) return;
    database.DeleteNode(database.paths().Message(playerId, msgId));
}

void FriendMessages::ClearAllMessage(const std::string& playerId) {
    if (playerId.empty()) return;
    database.DeleteNode(database.paths().Messages(playerId));
}

void FriendMessages::SetMsgNumber(const std::string& userId, int num) {
    if (userId.empty()) return;
    // The decimal digits are already valid JSON, so the number needs no quoting.
    database.PutValue(database.paths().UserMember(userId, "msg_num"), std::to_string(num));
}

}  // namespace sf
