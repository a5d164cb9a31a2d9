/*
 * Turns request text into a value the tree can store, and measures whether a value fits the stored
 * limits. ParseBody goes through ParseJson, which scans the raw text for depth and then parses it,
 * and NormalizeValue, which rewrites the result in place. FitsStoredLimits stands apart: it needs
 * the target path as well as the value. Malformed JSON comes back as an error text, not as an
 * exception.
 */
#include "cloudd/core/JsonBody.h"

#include <algorithm>

namespace sf::cloudd {
namespace {

// The parser and the writer recurse with the nesting, so bound it before parsing.
bool IsNestingWithin(std::string_view text, size_t limit) {
    size_t depth = 0;
    bool isInString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (isInString) {
            // Skips the escaped character, so in "a\"{" the inner quote does not end the string
            // and the brace is not counted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                isInString = false;
        } else if (c == '"') {
            isInString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limit) return false;
        } else if ((c == '}' || c == ']') && depth > 0) {
            // The depth test keeps a stray closer from wrapping the unsigned count; the parser
            // rejects such text afterwards.
            --depth;
        }
    }
    return true;
}

// The most segments and the most path bytes (with their "/") any leaf adds below value.
struct LeafReach {
    size_t depth = 0;
    size_t bytes = 0;
};

// For {"a":{"b":1},"long":2} depth is 2 (from /a/b) and bytes is 5 (from /long): the two maxima
// may come from different leaves.
LeafReach ReachOf(const Json& value) {
    LeafReach reach;
    if (!value.is_object()) return reach;
    for (const auto& [key, child] : value.items()) {
        const LeafReach below = ReachOf(child);
        reach.depth = std::max(reach.depth, below.depth + 1);
        reach.bytes = std::max(reach.bytes, below.bytes + key.size() + 1);
    }
    return reach;
}

}  // namespace

bool FitsStoredLimits(const NodePath& path, const Json& value, std::string& error, size_t maxPathBytes) {
    const LeafReach reach = ReachOf(value);
    // The root has no text of its own, so its children add no "/".
    const size_t pathBytes =
        path.Text().size() + (path.IsRoot() && reach.bytes > 0 ? reach.bytes - 1 : reach.bytes);
    if (path.Depth() + reach.depth > kMaxDepth) {
        error = "path and body together are nested too deeply";
        return false;
    }
    if (pathBytes > std::min(maxPathBytes, kMaxPathBytes)) {
        error = "path and body together make a path that is too long";
        return false;
    }
    return true;
}

// Works in place, so value may be half changed when this returns false. [1,null,3] becomes
// {"0":1,"2":3}: the remaining items keep their positions.
bool NormalizeValue(Json& value, std::string& error) {
    if (value.is_array()) {
        Json object = Json::object();
        for (size_t i = 0; i < value.size(); ++i) object[std::to_string(i)] = std::move(value[i]);
        value = std::move(object);
    }
    if (!value.is_object()) return true;
    for (auto it = value.begin(); it != value.end();) {
        if (!IsValidKey(it.key())) {
            error = "invalid key in body";
            return false;
        }
        if (!NormalizeValue(it.value(), error)) return false;
        // The child was normalised just before, so an object emptied by that is null by now and
        // goes too: {"a":{"b":null}} ends as null.
        if (it->is_null())
            it = value.erase(it);
        else
            ++it;
    }
    if (value.empty()) value = nullptr;
    return true;
}

std::optional<Json> ParseJson(std::string_view body, std::string& error) {
    if (!IsNestingWithin(body, kMaxDepth)) {
        error = "body is nested too deeply";
        return std::nullopt;
    }
    Json value = Json::parse(body.begin(), body.end(), nullptr, false);
    if (value.is_discarded()) {
        error = "invalid JSON body";
        return std::nullopt;
    }
    return value;
}

// A body of null or {} gives an optional that holds JSON null, which is a valid result and not the
// nullopt of an error.
std::optional<Json> ParseBody(std::string_view body, std::string& error) {
    std::optional<Json> value = ParseJson(body, error);
    if (!value || !NormalizeValue(*value, error)) return std::nullopt;
    return value;
}

}  // namespace sf::cloudd
