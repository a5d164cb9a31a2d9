// The sprite that stands for a character skin in the home's small pictures
// (the top bar, the profile page, the recovery list): "Char_Icons/Char_Icon_"
// followed by the skin id written with at least three digits.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace sf {

inline std::string CharacterIconName(std::int32_t characterId) {
    char sprite[40];
    std::snprintf(sprite, sizeof sprite, "Char_Icons/Char_Icon_%03d", static_cast<int>(characterId));
    return sprite;
}

}  // namespace sf
