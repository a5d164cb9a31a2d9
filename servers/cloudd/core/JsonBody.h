// Reads a request body into the stored form of a value: JSON text no deeper than
// 32 levels, every object key valid (see IsValidKey), lists turned into objects
// keyed "0", "1", ..., nulls and empty objects dropped (they mean "absent").
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cloudd/core/JsonValue.h"
#include "cloudd/core/NodePath.h"

namespace sf::cloudd {

// The stored form of body, or nothing with error set; an empty result is null.
std::optional<Json> ParseBody(std::string_view body, std::string& error);

// The JSON text as written (nulls and lists kept), bounded in depth; nothing with error set.
std::optional<Json> ParseJson(std::string_view body, std::string& error);

// True when every leaf of value written at path keeps within kMaxDepth segments and
// maxPathBytes of path text, the limits the stored tree is read back with at start (and
// the store's own, which may be lower); otherwise error says which is exceeded.
bool FitsStoredLimits(const NodePath& path, const Json& value, std::string& error,
                      size_t maxPathBytes = kMaxPathBytes);

// Drops nulls and empty objects and turns lists into objects; returns false when a key is invalid.
bool NormalizeValue(Json& value, std::string& error);

}  // namespace sf::cloudd
