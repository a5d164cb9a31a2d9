// Another user's public profile as the friends screens and the match's list of
// players met read it: only the members they show. Records of other users are
// outside input, so every member is read with its type checked and a default
// when it is not (numbers may be stored as numbers or as their decimal text).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace sf {

struct FriendInfoSimple {
    std::string id;
    std::string avatar;
    std::string name;
    std::string fbLink;
    std::int32_t level = 1;
    std::int32_t policeId = 3101;
    std::int32_t gangsterId = 3201;
};

// Entries default a missing name to "Player" and a missing level to 1; search
// results show them empty and 0.
enum class ProfileDefaults { Entry, Search };
FriendInfoSimple ReadFriendInfo(const std::string& userId, const nlohmann::ordered_json& record,
                                ProfileDefaults defaults);

// The character icon an entry without an avatar shows: the policer or the gangter
// character (`pickPolicer` chooses), the other one when the chosen id is not
// positive, and nothing when neither is.
std::optional<std::string> CharacterIconOf(const FriendInfoSimple& info, bool pickPolicer);

// One member of another user's record: its text, or `fallback` when it is not text.
std::string RecordText(const nlohmann::ordered_json& record, const char* member, const std::string& fallback);
// A whole number stored as a number or as decimal text; nothing otherwise or past int64.
std::optional<std::int64_t> RecordInteger(const nlohmann::ordered_json& record, const char* member);
// As RecordInteger, `fallback` when absent or outside int32.
std::int32_t RecordInt32(const nlohmann::ordered_json& record, const char* member, std::int32_t fallback);

}  // namespace sf
