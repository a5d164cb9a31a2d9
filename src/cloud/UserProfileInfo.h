// The user record as it is created in the cloud ("users/" + id): a plain value
// whose members carry the record's member names and are written in this order.
// Records read back (this user's or others') are handled as plain JSON maps.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cloud/CloudJson.h"

namespace sf {

struct UserProfileInfo {
    UserProfileInfo(std::string uuid, std::string name, std::string name_search, std::string avatar,
                    std::string fb_id, std::string gc_id, std::int32_t level, std::int32_t exp,
                    std::int32_t coin, std::int32_t fs, std::int32_t score, std::int32_t team_win,
                    std::int32_t deathmatch_win, std::int32_t friend_win, std::string list_item,
                    std::string list_item_in_use);

    // The record as a JSON object, members in declaration order.
    CloudJson ToJson() const;

    std::string uuid;
    std::string name;
    std::string name_search;
    std::string avatar;
    std::string fb_id;
    std::string gc_id;
    std::int32_t level;
    std::int32_t exp;
    std::int32_t coin;
    std::int32_t fs;
    std::int32_t score;
    std::int32_t team_win;
    std::int32_t deathmatch_win;
    std::int32_t friend_win;
    std::string list_item;
    std::string list_item_in_use;
    std::int32_t msg_num = 0;
    std::string push_token;
    std::int64_t last_login = 0;
    std::int32_t policer_in_use = 0;
    std::int32_t gangter_in_use = 0;
};

// The "name_search" form of a name: lower case, for ASCII and the letters of the
// game's languages that have case (Latin, Vietnamese, Greek, Cyrillic). Whoever
// searches by name lowers the query the same way.
std::string NameSearchText(std::string_view name);

}  // namespace sf
