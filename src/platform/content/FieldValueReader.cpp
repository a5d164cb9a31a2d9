/*
 * Converts one JSON value into the FieldValue that a component field expects. ReadFieldValue picks
 * a reader by the field's kind; a reader that cannot use the value returns nothing, and Expected
 * then supplies the error text. The vector and colour array readers pass each part through
 * ReadFloat, so they share its range rule. Nothing here logs or keeps state: the caller gets
 * either a value or a reason.
 */
#include "platform/content/FieldValueReader.h"

#include <cmath>
#include <limits>

namespace sf {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads each pair of hex digits as one byte and scales it to 0-1. "#ff8000" gives 1, 128/255 and
// 0, and alpha keeps its initial 1 because no fourth pair is present.
std::optional<Color> ReadHexColor(std::string_view text) {
    if (text.size() != 7 && text.size() != 9) return std::nullopt;
    if (text.front() != '#') return std::nullopt;
    float parts[4] = {1, 1, 1, 1};
    // Lengths 7 and 9 leave three or four whole pairs after the '#', so text[i + 1] stays inside
    // the text and part never passes 3.
    for (std::size_t i = 1, part = 0; i < text.size(); i += 2, ++part) {
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        parts[part] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    return Color{parts[0], parts[1], parts[2], parts[3]};
}

std::string Expected(const ComponentField& field) {
    switch (field.kind) {
        case FieldKind::Bool:
            return "expected true or false";
        case FieldKind::Int:
            return "expected a whole number";
        case FieldKind::Float:
            return "expected a number";
        case FieldKind::String:
            return "expected a string";
        case FieldKind::Vec2:
            return "expected [x, y]";
        case FieldKind::Vec3:
            return "expected [x, y, z]";
        case FieldKind::Color:
            return "expected \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)] in 0-1";
        case FieldKind::Enum: {
            std::string text = "expected one of";
            // Choices box and wedge give: expected one of "box", "wedge".
            for (std::size_t i = 0; i < field.choices.size(); ++i)
                text += (i ? ", \"" : " \"") + field.choices[i] + "\"";
            return text;
        }
        case FieldKind::ResourcePath:
            return "expected a resource path such as \"Props/crate_small\"";
        case FieldKind::ObjectReference:
            return "expected an object path such as \"Muzzle\" or \"../Body\"";
    }
    return "unexpected value";
}

}  // namespace

std::optional<float> ReadFloat(const nlohmann::json& value) {
    if (!value.is_number()) return std::nullopt;
    const double number = value.get<double>();
    // Tested while still a double, because narrowing a value beyond float's range is undefined.
    // 1e39 is a valid double but is refused here.
    if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(number);
}

std::optional<std::int32_t> ReadInt(const nlohmann::json& value) {
    if (value.is_number_integer()) {
        // Unsigned values are compared as 64 bits wide before any narrowing. Read as signed,
        // 18446744073709551615 would become -1 and pass the range test below.
        if (value.is_number_unsigned()) {
            const auto number = value.get<std::uint64_t>();
            if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
                return std::nullopt;
            return static_cast<std::int32_t>(number);
        }
        const auto number = value.get<std::int64_t>();
        if (number < std::numeric_limits<std::int32_t>::min() ||
            number > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        return static_cast<std::int32_t>(number);
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // Accepts numbers written with a point or exponent if they have no fraction: 3.0 and 2e3
        // pass, 2.5 does not. Both 32-bit limits are exact in a double, so the comparisons do not
        // round, and the cast below cannot overflow.
        if (!std::isfinite(number) || std::trunc(number) != number ||
            number < std::numeric_limits<std::int32_t>::min() ||
            number > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        return static_cast<std::int32_t>(number);
    }
    return std::nullopt;
}

std::optional<Vector2> ReadVector2(const nlohmann::json& value) {
    // The size test must come first, since indexing a const JSON array does no bounds check. Extra
    // elements refuse the value instead of being dropped.
    if (!value.is_array() || value.size() != 2) return std::nullopt;
    const auto x = ReadFloat(value[0]);
    const auto y = ReadFloat(value[1]);
    if (!x || !y) return std::nullopt;
    return Vector2{*x, *y};
}

std::optional<Vector3> ReadVector3(const nlohmann::json& value) {
    if (!value.is_array() || value.size() != 3) return std::nullopt;
    const auto x = ReadFloat(value[0]);
    const auto y = ReadFloat(value[1]);
    const auto z = ReadFloat(value[2]);
    if (!x || !y || !z) return std::nullopt;
    return Vector3{*x, *y, *z};
}

std::optional<Color> ReadColor(const nlohmann::json& value) {
    if (value.is_string()) return ReadHexColor(value.get_ref<const std::string&>());
    if (!value.is_array() || (value.size() != 3 && value.size() != 4)) return std::nullopt;
    float parts[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto part = ReadFloat(value[i]);
        // Both ends are allowed. Parts on a 0-255 scale, such as [255, 0, 0], are refused rather
        // than scaled or clamped.
        if (!part || *part < 0 || *part > 1) return std::nullopt;
        parts[i] = *part;
    }
    return Color{parts[0], parts[1], parts[2], parts[3]};
}

bool IsResourcePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.back() == '/') return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        // With no further '/', find returns npos and min turns it into the path's length. The last
        // part then sets start to size + 1, which ends the loop. In "a//b" the second part starts
        // at 2 and is empty, so the path is refused.
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return path.find('\\') == std::string_view::npos && path.find('\0') == std::string_view::npos;
}

FieldRead ReadFieldValue(const nlohmann::json& value, const ComponentField& field) {
    std::optional<FieldValue> read;
    // Each case must store the alternative that the ComponentTypeBuilder setter for that kind
    // takes out with std::get, which throws on any other. Enum therefore stores a 32-bit index,
    // while resource paths and object references are stored as strings.
    switch (field.kind) {
        case FieldKind::Bool:
            if (value.is_boolean()) read = value.get<bool>();
            break;
        case FieldKind::Int:
            if (const auto number = ReadInt(value)) read = *number;
            break;
        case FieldKind::Float:
            if (const auto number = ReadFloat(value)) read = *number;
            break;
        case FieldKind::String:
            if (value.is_string()) read = value.get<std::string>();
            break;
        case FieldKind::Vec2:
            if (const auto vector = ReadVector2(value)) read = *vector;
            break;
        case FieldKind::Vec3:
            if (const auto vector = ReadVector3(value)) read = *vector;
            break;
        case FieldKind::Color:
            if (const auto color = ReadColor(value)) read = *color;
            break;
        case FieldKind::Enum:
            if (value.is_string()) {
                const auto& name = value.get_ref<const std::string&>();
                for (std::size_t i = 0; i < field.choices.size(); ++i) {
                    // Names match exactly, case included, and the position becomes the value:
                    // "cylinder" in MeshRenderer's mesh list reads as 2. The loop runs on after a
                    // match, so if a name were listed twice the later index would be kept.
                    if (field.choices[i] == name) read = static_cast<std::int32_t>(i);
                }
            }
            break;
        case FieldKind::ResourcePath:
            if (value.is_string() && IsResourcePath(value.get_ref<const std::string&>()))
                read = value.get<std::string>();
            break;
        case FieldKind::ObjectReference:
            // Only emptiness is checked, as the target is looked up by path after the tree is
            // built.
            if (value.is_string() && !value.get_ref<const std::string&>().empty())
                read = value.get<std::string>();
            break;
    }
    if (read) return {std::move(read), {}};
    return {std::nullopt, Expected(field)};
}

}  // namespace sf
