// One object file read and checked at the top level: a scene or template file
// ({"format": 1, "objects": [...]}) or a family file ({"format": 1, "rows":
// {"1101": {...}}}). Text that is not JSON, nests deeper than kMaximumDepth,
// is not an object or has another format number is refused with the file, line
// and column in the log; unknown top-level keys are logged and the rest is kept.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/content/ContentErrors.h"

namespace sf {

enum class ObjectFileKind { Objects, Family };

struct TextPosition {
    std::size_t line = 1;
    std::size_t column = 1;  // in characters (UTF-8 sequences count once)
};

// The line and column of a byte offset into text (an offset past the end is the end).
TextPosition PositionOf(std::string_view text, std::size_t byteOffset);

class ObjectFile {
public:
    static constexpr int kFormat = 1;
    static constexpr int kMaximumDepth = 128;

    static std::optional<ObjectFile> Parse(std::string_view text, std::string name, ObjectFileKind kind,
                                           ContentErrors& errors);

    // The file as log lines name it ("data/Maps/Map_04.json").
    const std::string& name() const { return nameValue; }
    ObjectFileKind kind() const { return kindValue; }
    // The root objects (an array, empty when the file has none).
    const nlohmann::json& objects() const { return listValue; }
    // A family's rows by id (an object, empty when the file has none).
    const nlohmann::json& rows() const { return listValue; }
    // The JSON pointer of the list: "/objects" or "/rows".
    std::string_view listPointer() const {
        return kindValue == ObjectFileKind::Objects ? "/objects" : "/rows";
    }

private:
    ObjectFile(std::string name, ObjectFileKind kind, nlohmann::json list)
        : nameValue(std::move(name)), kindValue(kind), listValue(std::move(list)) {}

    std::string nameValue;
    ObjectFileKind kindValue;
    nlohmann::json listValue;
};

}  // namespace sf
