#include "platform/content/FamilyPath.h"

#include <algorithm>

namespace sf {

std::optional<FamilyPath> SplitFamilyPath(std::string_view path) {
    constexpr std::size_t kIdLength = 4;
    if (path.size() <= kIdLength) return std::nullopt;
    const std::string_view id = path.substr(path.size() - kIdLength);
    const std::string_view prefix = path.substr(0, path.size() - kIdLength);
    if (!std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    // "Weapons/1101" has no family name before its id, and a fifth digit makes a longer id.
    if (prefix.back() == '/' || (prefix.back() >= '0' && prefix.back() <= '9')) return std::nullopt;
    return FamilyPath{std::string(prefix), std::string(id)};
}

}  // namespace sf
