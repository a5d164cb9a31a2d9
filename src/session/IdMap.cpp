// Text form: "key:value" pairs in insertion order joined by "," with no trailing
// comma, both numbers in invariant decimal ("1101:1,1201:3"); empty map = "".
#include "session/IdMap.h"

#include <algorithm>
#include <charconv>

#include "base/Log.h"

namespace sf {
namespace {

template <typename Number>
std::optional<Number> ParseDecimal(std::string_view text) {
    Number value{};
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed, so "12x" fails, as does a number out of range for the type.
    // from_chars accepts a leading minus but no plus sign or leading space.
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

IdMap IdMap::Parse(std::string_view text) {
    IdMap map;
    if (text.empty()) return map;
    std::size_t start = 0;
    // The <= lets a trailing comma yield one last empty piece: "1101:1," has size 7, start becomes
    // 7, and that piece is logged as malformed. Then start is 8 and the loop ends.
    while (start <= text.size()) {
        // The last piece has no comma; min turns npos into the end of the text.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view piece = text.substr(start, comma - start);
        start = comma + 1;
        const std::size_t colon = piece.find(':');
        const auto key = colon == std::string_view::npos ? std::nullopt : ParseDecimal<std::int32_t>(piece.substr(0, colon));
        const auto value =
            colon == std::string_view::npos ? std::nullopt : ParseDecimal<std::int64_t>(piece.substr(colon + 1));
        if (!key || !value) {
            LogError("Id map: skipped malformed pair \"" + std::string(piece) + "\"");
            continue;
        }
        // The first occurrence wins: "5:1,5:2" keeps 1. This keeps keys unique.
        if (map.Contains(*key)) {
            LogError("Id map: skipped repeated key " + std::to_string(*key));
            continue;
        }
        map.entries.emplace_back(*key, *value);
    }
    return map;
}

// Parsing the result gives an equal map, in the same order.
std::string IdMap::ToText() const {
    std::string text;
    for (const auto& [key, value] : entries) {
        if (!text.empty()) text += ',';
        text += std::to_string(key);
        text += ':';
        text += std::to_string(value);
    }
    return text;
}

bool IdMap::Contains(std::int32_t key) const { return Find(key).has_value(); }

// The optional separates a stored 0 from a missing key.
std::optional<std::int64_t> IdMap::Find(std::int32_t key) const {
    const auto found = std::find_if(entries.begin(), entries.end(), [key](const Entry& e) { return e.first == key; });
    if (found == entries.end()) return std::nullopt;
    return found->second;
}

void IdMap::Set(std::int32_t key, std::int64_t value) {
    const auto found = std::find_if(entries.begin(), entries.end(), [key](const Entry& e) { return e.first == key; });
    if (found != entries.end()) {
        // The entry keeps its position, so the order in ToText does not change.
        found->second = value;
    } else {
        entries.emplace_back(key, value);
    }
}

bool IdMap::Remove(std::int32_t key) {
    // Keys are unique, so at most one entry goes; setting the key again later puts it at the end.
    return std::erase_if(entries, [key](const Entry& e) { return e.first == key; }) > 0;
}

}  // namespace sf
