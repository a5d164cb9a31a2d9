// One settable field of a registered component type: its name in object files,
// the kind of value it takes (and an enum's choices), and the value as read
// from a file, already checked against the kind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/Math.h"
#include "platform/ui/Color.h"

namespace sf {

enum class FieldKind { Bool, Int, Float, String, Vec2, Vec3, Color, Enum, ResourcePath, ObjectReference };

std::string_view NameOf(FieldKind kind);

// Bool, Int (also an enum's choice index), Float, String (also resource paths
// and object reference paths), Vec2, Vec3, Color.
using FieldValue = std::variant<bool, std::int32_t, float, std::string, Vector2, Vector3, Color>;

struct ComponentField {
    std::string name;
    FieldKind kind = FieldKind::Float;
    std::vector<std::string> choices;  // Enum: the accepted names, in the enum's order
};

// A field's value for one component: which field (its index in the type's list) and what.
struct FieldSetting {
    std::size_t fieldIndex = 0;
    FieldValue value;
};

}  // namespace sf
