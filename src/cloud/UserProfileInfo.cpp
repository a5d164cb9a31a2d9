/*
 * Turns a user's values into a JSON record and a name into its lower-case search text.
 * NameSearchText walks the UTF-8 bytes one character at a time, asks LowerCodePoint for the small
 * form and lets AppendUtf8 encode it when it differs. Nothing links the two here: the constructor
 * stores name_search as given and does not derive it from name.
 */
#include "cloud/UserProfileInfo.h"

#include <utility>

namespace sf {

UserProfileInfo::UserProfileInfo(std::string uuid, std::string name, std::string name_search,
                                 std::string avatar, std::string fb_id, std::string gc_id, std::int32_t level,
                                 std::int32_t exp, std::int32_t coin, std::int32_t fs, std::int32_t score,
                                 std::int32_t team_win, std::int32_t deathmatch_win, std::int32_t friend_win,
                                 std::string list_item, std::string list_item_in_use)
    : uuid(std::move(uuid)),
      name(std::move(name)),
      name_search(std::move(name_search)),
      avatar(std::move(avatar)),
      fb_id(std::move(fb_id)),
      gc_id(std::move(gc_id)),
      level(level),
      exp(exp),
      coin(coin),
      fs(fs),
      score(score),
      team_win(team_win),
      deathmatch_win(deathmatch_win),
      friend_win(friend_win),
      list_item(std::move(list_item)),
      list_item_in_use(std::move(list_item_in_use)) {}

// The keys are literals, so renaming a member leaves the record's names unchanged, and a new
// member is not written until it gets a line here.
CloudJson UserProfileInfo::ToJson() const {
    CloudJson record = CloudJson::object();
    record["uuid"] = uuid;
    record["name"] = name;
    record["name_search"] = name_search;
    record["avatar"] = avatar;
    record["fb_id"] = fb_id;
    record["gc_id"] = gc_id;
    record["level"] = level;
    record["exp"] = exp;
    record["coin"] = coin;
    record["fs"] = fs;
    record["score"] = score;
    record["team_win"] = team_win;
    record["deathmatch_win"] = deathmatch_win;
    record["friend_win"] = friend_win;
    record["list_item"] = list_item;
    record["list_item_in_use"] = list_item_in_use;
    record["msg_num"] = msg_num;
    record["push_token"] = push_token;
    record["last_login"] = last_login;
    record["policer_in_use"] = policer_in_use;
    record["gangter_in_use"] = gangter_in_use;
    return record;
}

namespace {

// The lower-case code point of an upper-case letter of the ranges we handle.
char32_t LowerCodePoint(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 32;
    // 0xD7 is the multiplication sign amid the capitals; without the exclusion it would become
    // 0xF7, the division sign.
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;  // Latin-1
    // Must stand before the even rule below, which would turn 0x130 into 0x131, the dotless i.
    if (c == 0x130) return U'i';                               // dotted capital I
    if (c >= 0x100 && c <= 0x137 && c % 2 == 0) return c + 1;  // Latin Extended-A
    // Here the capitals are the odd code points, so 0x139 gives 0x13A; the even rule returns at
    // 0x14A.
    if (c >= 0x139 && c <= 0x148 && c % 2 == 1) return c + 1;
    if (c >= 0x14A && c <= 0x177 && c % 2 == 0) return c + 1;
    if (c == 0x178) return 0xFF;
    if ((c == 0x179 || c == 0x17B || c == 0x17D)) return c + 1;
    if (c == 0x1A0 || c == 0x1AF) return c + 1;                 // Vietnamese O/U horn
    if (c == 0x110) return 0x111;                               // Đ
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;  // Greek
    if (c >= 0x410 && c <= 0x42F) return c + 32;                // Cyrillic
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    if (c >= 0x1E00 && c <= 0x1EFF && c % 2 == 0) return c + 1;  // Latin Extended Additional
    return c;
}

// Encodes at most three bytes, enough since NameSearchText decodes no longer sequence. For example
// 0x111 gives 0xC0 | 4 and 0x80 | 0x11, the bytes C4 91.
void AppendUtf8(std::string& text, char32_t c) {
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string NameSearchText(std::string_view name) {
    std::string lowered;
    lowered.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        const auto lead = static_cast<unsigned char>(name[i]);
        // Two- and three-byte sequences are decoded; anything else is copied unchanged.
        std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 0;
        // The length is checked against the end first, so the loop below does not read past the
        // name; each following byte must have the form 10xxxxxx.
        bool isValid = length != 0 && i + length <= name.size();
        for (std::size_t k = 1; isValid && k < length; ++k) {
            isValid = (static_cast<unsigned char>(name[i + k]) & 0xC0) == 0x80;
        }
        if (!isValid) {
            // One byte is passed on and decoding restarts at the next, so a four-byte character
            // comes through intact, byte by byte.
            lowered += name[i++];
            continue;
        }
        // The mask strips the length bits from the lead byte. C3 80 gives 3, then 3 << 6 | 0 =
        // 0xC0, whose small form 0xE0 is written as C3 A0.
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : lead & 0x0F;
        for (std::size_t k = 1; k < length; ++k)
            c = (c << 6) | (static_cast<unsigned char>(name[i + k]) & 0x3F);
        const char32_t lower = LowerCodePoint(c);
        if (lower == c) {
            lowered.append(name.substr(i, length));
        } else {
            AppendUtf8(lowered, lower);
        }
        i += length;
    }
    return lowered;
}

}  // namespace sf
