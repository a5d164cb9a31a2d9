#include "home/FriendInfo.h"

#include <array>
#include <cstdio>
#include <limits>

#include "cloud/FriendMessages.h"
#include "platform/device/BrowserAddress.h"

namespace sf {
namespace {

std::string TextOf(const nlohmann::ordered_json& record, const char* member, const std::string& fallback) {
    const auto found = record.find(member);
    return found != record.end() && found->is_string() ? found->get<std::string>() : fallback;
}

// Numbers may be stored as numbers or as their decimal text.
std::optional<std::int64_t> IntegerOf(const nlohmann::ordered_json& record, const char* member) {
    const auto found = record.find(member);
    if (found == record.end()) return std::nullopt;
    if (found->is_number_integer()) {
        if (found->is_number_unsigned() &&
            found->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return found->get<std::int64_t>();
    }
    if (found->is_string()) {
        const std::string text = found->get<std::string>();
        if (text.empty() || text.size() > 18) return std::nullopt;
        std::int64_t value = 0;
        bool isNegative = text[0] == '-';
        for (std::size_t i = isNegative ? 1 : 0; i < text.size(); ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            value = value * 10 + (text[i] - '0');
        }
        if (isNegative && text.size() == 1) return std::nullopt;
        return isNegative ? -value : value;
    }
    return std::nullopt;
}

std::int32_t Int32Of(const nlohmann::ordered_json& record, const char* member, std::int32_t fallback) {
    const std::optional<std::int64_t> value = IntegerOf(record, member);
    if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
        *value > std::numeric_limits<std::int32_t>::max())
        return fallback;
    return static_cast<std::int32_t>(*value);
}

}  // namespace

FriendInfoSimple ReadFriendInfo(const std::string& userId, const nlohmann::ordered_json& record,
                                ProfileDefaults defaults) {
    FriendInfoSimple info;
    info.id = userId;
    if (!record.is_object()) return info;
    const bool isEntry = defaults == ProfileDefaults::Entry;
    info.name = TextOf(record, "name", isEntry ? "Player" : "");
    info.avatar = TextOf(record, "avatar", "");
    info.fbLink = TextOf(record, "fb_link", "");
    info.level = Int32Of(record, "level", isEntry ? 1 : 0);
    info.policeId = Int32Of(record, "policer_in_use", 3101);
    info.gangsterId = Int32Of(record, "gangter_in_use", 3201);
    return info;
}

std::optional<FriendMessage> ReadFriendMessage(const std::string& msgId, const nlohmann::ordered_json& record) {
    if (!record.is_object()) return std::nullopt;
    FriendMessage message;
    message.msgId = msgId;
    const std::optional<std::int64_t> sender = IntegerOf(record, "friend_id");
    if (sender) {
        message.userId = std::to_string(*sender);
    } else {
        message.userId = TextOf(record, "friend_id", "");
    }
    if (message.userId.empty()) return std::nullopt;
    message.type = Int32Of(record, "type", 0);
    message.time_ = ReadMessageTime(record);
    message.map = TextOf(record, "map", "");
    message.room = TextOf(record, "room", "");
    message.msg = TextOf(record, "msg", "");
    message.mode = Int32Of(record, "mode", 0);
    return message;
}

std::optional<std::string> CharacterIconOf(const FriendInfoSimple& info, bool pickPolicer) {
    std::int32_t id = pickPolicer ? info.policeId : info.gangsterId;
    if (id <= 0) id = pickPolicer ? info.gangsterId : info.policeId;
    if (id <= 0) return std::nullopt;
    char sprite[48];
    std::snprintf(sprite, sizeof sprite, "Char_Icons/Char_Icon_%03d", static_cast<int>(id));
    return std::string(sprite);
}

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
    switch (mode) {
        case 1:
            join.action = InvitationJoin::Action::Join;
            join.battleMode = 1;
            join.isDirectToRoom = isFresh;
            join.room = isFresh ? room : std::string();
            return join;
        case 2:
            join.action = InvitationJoin::Action::Join;
            join.battleMode = 2;
            join.isDirectToRoom = isFresh;
            join.room = isFresh ? room : std::string();
            return join;
        case 3:
            if (!isFresh) return join;
            join.action = InvitationJoin::Action::Join;
            join.battleMode = 3;
            join.isDirectToRoom = true;
            join.room = room;
            join.isFriendRoom = true;
            return join;
        default:
            if (isNotice && mode != 0) join.action = InvitationJoin::Action::Nothing;
            return join;
    }
}

std::string FormatOne(std::string format, std::string_view value) {
    const std::size_t at = format.find("{0}");
    if (at != std::string::npos) format.replace(at, 3, value);
    return format;
}

bool IsWebAddress(std::string_view address) { return IsOpenableAddress(address); }

}  // namespace sf
