// Case changes of texts shown to the player, in any of the game's languages: full
// Unicode case mapping (accented Latin, Vietnamese, Cyrillic; one letter may become
// two, as "ß" becomes "SS"), done by ICU. Scripts without case stay as they are.
#pragma once

#include <string>
#include <string_view>

namespace sf {

// The UTF-8 text in upper case; bytes that are not UTF-8 become U+FFFD.
std::string ToUpperText(std::string_view utf8);
// The UTF-8 text in lower case (player names as searched and checked).
std::string ToLowerText(std::string_view utf8);

}  // namespace sf
