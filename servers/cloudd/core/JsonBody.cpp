#include "cloudd/core/JsonBody.h"

#include "cloudd/core/NodePath.h"

namespace sf::cloudd {
namespace {

// The parser and the writer recurse with the nesting, so bound it before parsing.
bool IsNestingWithin(std::string_view text, size_t limit) {
    size_t depth = 0;
    bool isInString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (isInString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                isInString = false;
        } else if (c == '"') {
            isInString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limit) return false;
        } else if ((c == '}' || c == ']') && depth > 0) {
            --depth;
        }
    }
    return true;
}

}  // namespace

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

std::optional<Json> ParseBody(std::string_view body, std::string& error) {
    std::optional<Json> value = ParseJson(body, error);
    if (!value || !NormalizeValue(*value, error)) return std::nullopt;
    return value;
}

}  // namespace sf::cloudd
