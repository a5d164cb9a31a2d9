/*
 * Reads another user's record member by member, with a default for each absent or mistyped value,
 * so one bad member does not spoil the rest. ReadFriendInfo fills the struct through RecordText
 * and RecordInt32, which builds on RecordInteger; CharacterIconOf then derives a sprite name from
 * that struct.
 */
#include "cloud/FriendInfoSimple.h"

#include <cstdio>
#include <limits>

namespace sf {

std::string RecordText(const nlohmann::ordered_json& record, const char* member, const std::string& fallback) {
    const auto found = record.find(member);
    return found != record.end() && found->is_string() ? found->get<std::string>() : fallback;
}

std::optional<std::int64_t> RecordInteger(const nlohmann::ordered_json& record, const char* member) {
    const auto found = record.find(member);
    if (found == record.end()) return std::nullopt;
    if (found->is_number_integer()) {
        // An unsigned value above the int64 maximum would turn negative in the conversion below.
        if (found->is_number_unsigned() &&
            found->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return found->get<std::int64_t>();
    }
    if (found->is_string()) {
        const std::string text = found->get<std::string>();
        // Eighteen digits stay below the int64 maximum of about 9.22e18, so the loop cannot
        // overflow. A minus sign counts towards the 18.
        if (text.empty() || text.size() > 18) return std::nullopt;
        std::int64_t value = 0;
        bool isNegative = text[0] == '-';
        for (std::size_t i = isNegative ? 1 : 0; i < text.size(); ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            value = value * 10 + (text[i] - '0');
        }
        // A lone "-" passes the loop without meeting a digit.
        if (isNegative && text.size() == 1) return std::nullopt;
        return isNegative ? -value : value;
    }
    return std::nullopt;
}

std::int32_t RecordInt32(const nlohmann::ordered_json& record, const char* member, std::int32_t fallback) {
    const std::optional<std::int64_t> value = RecordInteger(record, member);
    // Checked before the cast: 3000000000 gives the fallback and not a wrapped negative number.
    if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
        *value > std::numeric_limits<std::int32_t>::max())
        return fallback;
    return static_cast<std::int32_t>(*value);
}

FriendInfoSimple ReadFriendInfo(const std::string& userId, const nlohmann::ordered_json& record,
                                ProfileDefaults defaults) {
    FriendInfoSimple info;
    info.id = userId;
    // The struct's own defaults stay in this case, so the level is 1 and the name empty whichever
    // `defaults` was passed.
    if (!record.is_object()) return info;
    const bool isEntry = defaults == ProfileDefaults::Entry;
    info.name = RecordText(record, "name", isEntry ? "Player" : "");
    info.avatar = RecordText(record, "avatar", "");
    info.fbLink = RecordText(record, "fb_link", "");
    info.level = RecordInt32(record, "level", isEntry ? 1 : 0);
    info.policeId = RecordInt32(record, "policer_in_use", 3101);
    info.gangsterId = RecordInt32(record, "gangter_in_use", 3201);
    return info;
}

std::optional<std::string> CharacterIconOf(const FriendInfoSimple& info, bool pickPolicer) {
    std::int32_t id = pickPolicer ? info.policeId : info.gangsterId;
    // With policeId 0 and gangsterId 3201, asking for the policer gives 3201.
    if (id <= 0) id = pickPolicer ? info.gangsterId : info.policeId;
    if (id <= 0) return std::nullopt;
    char sprite[48];
    // Pads to at least three digits: 7 becomes "007", while 3101 keeps its four. The prefix has 21
    // characters and an int32 at most 10 digits here, so 48 bytes are enough.
    std::snprintf(sprite, sizeof sprite, "Char_Icons/Char_Icon_%03d", static_cast<int>(id));
    return std::string(sprite);
}

}  // namespace sf
