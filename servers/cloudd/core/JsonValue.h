// The value model of the cloud database: a JSON tree whose object children are
// kept in the database's key order (keys that read as 32-bit integers first,
// numerically, then the rest byte-wise), so answers and $key queries come out in
// that order without sorting. CompareValues gives the order used by $value and
// child queries: null, false, true, numbers, strings, objects.
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace sf::cloudd {

// The integer a key reads as when it is a canonical 32-bit decimal ("0", "-12", not "012").
std::optional<int32_t> ParseIntegerKey(std::string_view key);

struct KeyLess {
    using is_transparent = void;
    bool operator()(std::string_view left, std::string_view right) const;
};

template <class Key, class Value, class... Unused>
using KeyOrderedMap = std::map<Key, Value, KeyLess, std::allocator<std::pair<const Key, Value>>>;

using Json = nlohmann::basic_json<KeyOrderedMap>;

// Negative, zero or positive as left sorts before, with or after right.
int CompareValues(const Json& left, const Json& right);

// Serialises without throwing; invalid UTF-8 (which parsing already refuses) is replaced.
std::string DumpJson(const Json& value, bool isPretty = false);

}  // namespace sf::cloudd
