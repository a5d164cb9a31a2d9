/*
 * Turns request parameters into a Query, or returns nothing and leaves a message in error. The
 * loop checks each parameter by itself, and rules about combinations wait until after it, so the
 * order of the parameters does not matter to them. Names it does not know are skipped without an
 * error.
 */
#include "cloudd/core/Query.h"

#include <charconv>

namespace sf::cloudd {
namespace {

// Parsing without exceptions yields a discarded value for malformed text. JSON null is accepted
// and comes back as a set optional, which keeps a bound of null apart from no bound. Strings need
// their JSON quotes: a bare abc is refused.
std::optional<Json> ParsePrimitive(const std::string& text) {
    Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded() || value.is_object() || value.is_array()) return std::nullopt;
    return value;
}

// The whole text must be digits: "10" gives 10, while "10x", "-1", "0", an empty text and a number
// too large for size_t are all refused.
std::optional<size_t> ParseLimit(const std::string& text) {
    size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value == 0) return std::nullopt;
    return value;
}

}  // namespace

std::optional<Query> Query::Parse(const QueryParameters& parameters, std::string& error) {
    Query query;
    bool hasFilter = false;
    for (const auto& [name, text] : parameters) {
        if (name == "orderBy") {
            const Json value = Json::parse(text, nullptr, false);
            // Malformed JSON also lands here, since a discarded value is not a string.
            if (!value.is_string()) {
                error = "orderBy must be a JSON string";
                return std::nullopt;
            }
            const std::string& order = value.get_ref<const std::string&>();
            if (order == "$key") {
                query.orderKind = OrderKind::Key;
            } else if (order == "$value") {
                query.orderKind = OrderKind::Value;
            } else {
                std::optional<NodePath> child = NodePath::Parse(order, error);
                if (!child || child->IsRoot()) {
                    // Replaces whatever message NodePath::Parse may have left in error.
                    error = "orderBy must be \"$key\", \"$value\" or a child path";
                    return std::nullopt;
                }
                query.orderKind = OrderKind::Child;
                query.orderChild = std::move(*child);
            }
        } else if (name == "equalTo" || name == "startAt" || name == "endAt") {
            std::optional<Json> value = ParsePrimitive(text);
            if (!value) {
                error = name + " must be a JSON string, number, boolean or null";
                return std::nullopt;
            }
            (name == "equalTo"   ? query.equalTo
             : name == "startAt" ? query.startAt
                                 : query.endAt) = std::move(value);
            // Only noted here, as orderBy may still follow in a later parameter.
            hasFilter = true;
        } else if (name == "limitToFirst" || name == "limitToLast") {
            const std::optional<size_t> limit = ParseLimit(text);
            if (!limit) {
                error = name + " must be a positive integer";
                return std::nullopt;
            }
            (name == "limitToFirst" ? query.limitToFirst : query.limitToLast) = limit;
            hasFilter = true;
        } else if (name == "shallow") {
            if (text != "true" && text != "false") {
                error = "shallow must be true or false";
                return std::nullopt;
            }
            query.isShallow = text == "true";
        } else if (name == "print") {
            if (text != "pretty" && text != "silent") {
                error = "print must be \"pretty\" or \"silent\"";
                return std::nullopt;
            }
            // Both flags are set from the one text, so they are never on together.
            query.isPretty = text == "pretty";
            query.isSilent = text == "silent";
        }
    }
    if (hasFilter && !query.IsOrdered()) {
        error = "orderBy must be defined when other query parameters are defined";
        return std::nullopt;
    }
    if (query.limitToFirst && query.limitToLast) {
        error = "limitToFirst and limitToLast cannot be combined";
        return std::nullopt;
    }
    if (query.equalTo && (query.startAt || query.endAt)) {
        error = "equalTo cannot be combined with startAt or endAt";
        return std::nullopt;
    }
    // Filters without orderBy were refused above, so testing for an order also keeps shallow from
    // being combined with a bound or a limit.
    if (query.isShallow && query.IsOrdered()) {
        error = "shallow cannot be combined with a query";
        return std::nullopt;
    }
    // Under "$key" a bound of 5 or null is refused and "5" in quotes passes; the other orders take
    // any primitive. The loop goes over pointers to avoid copying the bounds, and *bound tests
    // whether one was given.
    if (query.orderKind == OrderKind::Key) {
        for (const std::optional<Json>* bound : {&query.equalTo, &query.startAt, &query.endAt}) {
            if (*bound && !(*bound)->is_string()) {
                error = "a bound on \"$key\" must be a JSON string";
                return std::nullopt;
            }
        }
    }
    return query;
}

}  // namespace sf::cloudd
