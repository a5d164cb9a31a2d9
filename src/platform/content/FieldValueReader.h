// Reads the values of object files: numbers, vectors, colours and resource
// paths, checked against the kind a field expects. Numbers must be finite in
// float; integers must fit 32 bits (a number with no fraction counts); colours
// are "#rrggbb", "#rrggbbaa" or [r, g, b] / [r, g, b, a] with parts in 0-1.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/content/ComponentField.h"

namespace sf {

struct FieldRead {
    std::optional<FieldValue> value;
    std::string error;  // why the value was refused, when there is none
};

FieldRead ReadFieldValue(const nlohmann::json& value, const ComponentField& field);

std::optional<float> ReadFloat(const nlohmann::json& value);
std::optional<std::int32_t> ReadInt(const nlohmann::json& value);
std::optional<Vector2> ReadVector2(const nlohmann::json& value);
std::optional<Vector3> ReadVector3(const nlohmann::json& value);
std::optional<Color> ReadColor(const nlohmann::json& value);

// A relative path of names joined by '/': no empty, "." or ".." part, no
// backslash or NUL, not absolute (what the resource root accepts).
bool IsResourcePath(std::string_view path);

}  // namespace sf
