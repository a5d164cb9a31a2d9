// A family path: a family prefix and a four-digit id ("Weapons/weapon_1101" is
// row "1101" of the family "Weapons/weapon_", read from the family file
// Weapons/weapon_.family.json under the resource root).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sf {

struct FamilyPath {
    std::string prefix;  // "Weapons/weapon_"
    std::string id;      // "1101"
};

// The family and id of a path that ends in four digits after a non-empty prefix, or nothing.
std::optional<FamilyPath> SplitFamilyPath(std::string_view path);

}  // namespace sf
