// Messages between friends in the cloud database: "messages/to/key" holds one message
// object (members in this order: "friend_id" the sender's id as a number, "type" 1 ask
// to play or 2 friend-room invitation, "time", "status" 0, "msg", "room", "map", "mode").
// Message times are whole seconds since 0001-01-01 00:00 UTC (not the sender's local
// clock), so the one-day window and the shown stamp agree across time zones. A time
// that is negative, past year 9999 or not a whole number shows no stamp.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "cloud/CloudDatabase.h"
#include "cloud/FriendRecords.h"
#include "session/TimeValue.h"

namespace sf {

// Now, in whole seconds since 0001-01-01 00:00 UTC.
std::int64_t CurrentUtcTimeValue();

// The message's "time" when it is a stamp that can be shown; nothing otherwise.
std::optional<std::int64_t> ReadMessageTime(const CloudJson& message);
// "YYYY-MM-DD HH:MM" (UTC) of the message's time, or empty when it has none that can be shown.
std::string FormatMessageStamp(const CloudJson& message);

// The generated key of a stored message, or nothing when it was not stored.
using MessageKeyCallback = std::function<void(const std::optional<std::string>& messageKey)>;

class FriendMessages {
public:
    // `utcClock` gives the reader's now for the one-day window (CurrentUtcTimeValue in the game).
    FriendMessages(CloudDatabase& database, std::function<std::string()> localUserId, LocalClock utcClock);

    // POSTs the message to "messages/" + friendId; the callback gets its key. `time` is
    // CurrentUtcTimeValue() when sent.
    void SendAskToPlay(const std::string& friendId, int type, std::int64_t time, const std::string& room,
                       const std::string& map, const std::string& msg, int mode, MessageKeyCallback callback);
    // message key -> message of the last day, the 20 newest.
    void GetListFriendMessage(CloudObjectCallback callback);
    void RemoveOneMessage(const std::string& playerId, const std::string& msgId);
    void ClearAllMessage(const std::string& playerId);
    void SetMsgNumber(const std::string& userId, int num);

private:
    CloudDatabase& database;
    const std::function<std::string()> localUserId;
    const LocalClock utcClock;
};

// The message object as the game writes it.
CloudJson MakeMessage(std::int64_t senderId, int type, std::int64_t time, const std::string& room,
                      const std::string& map, const std::string& msg, int mode);

}  // namespace sf
