// The name rule of the home's naming panel: a player name is accepted when, trimmed,
// it is longer than two characters and its lower-cased form holds none of the banned
// substrings (plain substring search, no accent folding).
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace sf {

extern const std::array<std::string_view, 45> listBadWords;

std::string TrimName(std::string_view name);
bool ContainsBadWord(std::string_view name);
// The trimmed name is longer than 2 characters and holds no banned word.
bool IsNameAccepted(std::string_view name);

}  // namespace sf
