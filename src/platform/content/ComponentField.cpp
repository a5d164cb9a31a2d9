/*
 * Turns a field kind into readable text; the views point at string literals, so they stay valid
 * for the whole run.
 */
#include "platform/content/ComponentField.h"

namespace sf {

std::string_view NameOf(FieldKind kind) {
    switch (kind) {
        case FieldKind::Bool:
            return "bool";
        case FieldKind::Int:
            return "int";
        case FieldKind::Float:
            return "float";
        case FieldKind::String:
            return "string";
        case FieldKind::Vec2:
            return "vec2";
        case FieldKind::Vec3:
            return "vec3";
        case FieldKind::Color:
            return "color";
        case FieldKind::Enum:
            return "enum";
        case FieldKind::ResourcePath:
            return "resource path";
        case FieldKind::ObjectReference:
            return "object reference";
    }
    // Reached only by a value outside the listed kinds; a new kind needs its own case above.
    return "unknown";
}

}  // namespace sf
