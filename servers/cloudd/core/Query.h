// The read options of a request, parsed from its query parameters: orderBy
// ("$key", "$value" or a child path, JSON-quoted), equalTo/startAt/endAt (JSON
// values), limitToFirst/limitToLast, shallow, print ("pretty" or "silent").
// Parameters the database does not know (auth, x-http-method-override, ...) are left to the caller.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "cloudd/core/JsonValue.h"
#include "cloudd/core/NodePath.h"

namespace sf::cloudd {

using QueryParameters = std::multimap<std::string, std::string>;

enum class OrderKind { None, Key, Value, Child };

struct Query {
    OrderKind orderKind = OrderKind::None;
    NodePath orderChild;  // for OrderKind::Child
    std::optional<Json> equalTo;
    std::optional<Json> startAt;
    std::optional<Json> endAt;
    std::optional<size_t> limitToFirst;
    std::optional<size_t> limitToLast;
    bool isShallow = false;
    bool isPretty = false;
    bool isSilent = false;

    bool IsOrdered() const { return orderKind != OrderKind::None; }

    // Nothing, with error set, when a value cannot be read or the options do not go together.
    static std::optional<Query> Parse(const QueryParameters& parameters, std::string& error);
};

}  // namespace sf::cloudd
