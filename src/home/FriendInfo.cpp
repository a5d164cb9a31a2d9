/*
 * Turns stored friend messages into checked structures and decides what opening an invitation
 * does. ReadFriendMessage fills missing fields with defaults and rejects a record without a
 * sender. DecideInvitationJoin combines source, type, map, mode and age into a plan without
 * touching any game state. StartInvitationJoin then writes that plan to GameMaster and starts the
 * join, so it should be called just for a plan whose action is Join.
 */
#include "home/FriendInfo.h"

#include <array>

#include "cloud/FriendMessages.h"
#include "platform/device/BrowserAddress.h"
#include "session/GameMaster.h"

namespace sf {

std::optional<FriendMessage> ReadFriendMessage(const std::string& msgId, const nlohmann::ordered_json& record) {
    if (!record.is_object()) return std::nullopt;
    FriendMessage message;
    message.msgId = msgId;
    // The sender may be stored as a number or as text, and both end up as text: the number 1234
    // becomes "1234".
    const std::optional<std::int64_t> sender = RecordInteger(record, "friend_id");
    if (sender) {
        message.userId = std::to_string(*sender);
    } else {
        message.userId = RecordText(record, "friend_id", "");
    }
    if (message.userId.empty()) return std::nullopt;
    message.type = RecordInt32(record, "type", 0);
    message.time_ = ReadMessageTime(record);
    message.map = RecordText(record, "map", "");
    message.room = RecordText(record, "room", "");
    message.msg = RecordText(record, "msg", "");
    message.mode = RecordInt32(record, "mode", 0);
    return message;
}

// The comparison is exact and case-sensitive, so "map_04" is not accepted.
bool IsInvitationMap(std::string_view mapId) {
    constexpr std::array<std::string_view, 9> kMaps = {"Map_04", "Map_06", "Map_08", "Map_11", "Map_20",
                                                       "Map_21", "Map_15", "Map_16", "Map_50"};
    for (const std::string_view known : kMaps) {
        if (known == mapId) return true;
    }
    return false;
}

InvitationJoin DecideInvitationJoin(InvitationSource source, std::int32_t type, std::int32_t mode,
                                    const std::string& map, const std::string& room,
                                    std::optional<std::int64_t> ageSeconds) {
    // A new plan already says OpenBattlePage, so each plain return below means the battle page.
    InvitationJoin join;
    const bool isNotice = source == InvitationSource::Notice;
    if (isNotice && type != 1 && type != 2) {
        join.action = InvitationJoin::Action::Nothing;
        return join;
    }
    // An unknown map never creates a room: the player chooses on the battle page.
    if (!IsInvitationMap(map)) return join;
    // A time in the future (another clock) counts as fresh; an unknown one as old.
    const bool isFresh = ageSeconds && *ageSeconds < kFreshInvitationSeconds;
    join.map = map;
    // Modes 1 and 2 join even when the invitation is old, but then without a room name. At an age
    // of 899 seconds the named room is used; at 900 it is dropped.
    switch (mode) {
        case 1:
        case 2:
            join.action = InvitationJoin::Action::Join;
            join.battleMode = mode;
            join.isDirectToRoom = isFresh;
            join.room = isFresh ? room : std::string();
            return join;
        case 3:
            // A friend room needs its own room, so an old invitation to one falls back to the
            // battle page.
            if (!isFresh) return join;
            join.action = InvitationJoin::Action::Join;
            join.battleMode = 3;
            join.isDirectToRoom = true;
            join.room = room;
            join.isFriendRoom = true;
            return join;
        default:
            // From a notice, an unrecognised mode does nothing, while mode 0 opens the battle
            // page; from a message, both open it.
            if (isNotice && mode != 0) join.action = InvitationJoin::Action::Nothing;
            return join;
    }
}

void StartInvitationJoin(const InvitationJoin& join,
                         const std::function<void(bool, const std::string&, const std::string&)>& joinToRoom) {
    // These values are set before joinToRoom runs, so the code it starts finds the mode, map and
    // room key in place.
    GameMaster::SetBattleMode(join.battleMode);
    GameMaster::SetMapId(join.map);
    if (join.isFriendRoom) {
        GameMaster::SetRoomKey(join.room);
        GameMaster::SetFriendDrovikMode(2);
    }
    if (joinToRoom) joinToRoom(join.isDirectToRoom, join.map, join.room);
}

std::string FormatOne(std::string format, std::string_view value) {
    // The inserted value is not searched again, so a name that itself contains "{0}" appears as
    // written. A format without the placeholder comes back unchanged.
    const std::size_t at = format.find("{0}");
    if (at != std::string::npos) format.replace(at, 3, value);
    return format;
}

bool IsWebAddress(std::string_view address) { return IsOpenableAddress(address); }

}  // namespace sf
