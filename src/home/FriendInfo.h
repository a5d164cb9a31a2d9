// What the friends screens read from the cloud besides other players' profiles
// (cloud/FriendInfoSimple): a message between friends, read as outside input, and
// the rule that turns an invitation into a room join.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "cloud/FriendInfoSimple.h"

namespace sf {

struct FriendMessage {
    std::string msgId;
    std::string userId;
    std::int32_t type = 0;
    // Seconds from year 1, UTC; nothing when the stored time cannot be shown.
    std::optional<std::int64_t> time_;
    std::string map, room, msg;
    std::int32_t mode = 0;
};

// Nothing for a record without a sender.
std::optional<FriendMessage> ReadFriendMessage(const std::string& msgId, const nlohmann::ordered_json& record);

// The maps an invitation may name; any other opens the battle page instead.
bool IsInvitationMap(std::string_view mapId);

// What opening an invitation (from a message or from the notice panel) does.
struct InvitationJoin {
    enum class Action { OpenBattlePage, Join, Nothing };
    Action action = Action::OpenBattlePage;
    std::int32_t battleMode = 0;
    bool isDirectToRoom = false;
    std::string map, room;
    bool isFriendRoom = false;  // RoomKey = room, FriendDrovikMode = 2
};
inline constexpr std::int64_t kFreshInvitationSeconds = 900;

enum class InvitationSource { Message, Notice };
// `ageSeconds` is nothing when the sending time is unknown (the invitation counts as old).
InvitationJoin DecideInvitationJoin(InvitationSource source, std::int32_t type, std::int32_t mode,
                                    const std::string& map, const std::string& room,
                                    std::optional<std::int64_t> ageSeconds);

// Carries out a Join decision: the battle mode, the map and (for a friend room) the
// key and the joining side go to the hub, then `joinToRoom(isDirectToRoom, map, room)`.
void StartInvitationJoin(const InvitationJoin& join,
                         const std::function<void(bool, const std::string&, const std::string&)>& joinToRoom);

// The first "{0}" of a translated format text replaced by `value`.
std::string FormatOne(std::string format, std::string_view value);

// True for an absolute http or https address (social links from other users' records).
bool IsWebAddress(std::string_view address);

}  // namespace sf
