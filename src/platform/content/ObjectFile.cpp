/*
 * Parses the text of an object or rows file into an ObjectFile. Parse checks nesting depth, builds
 * the JSON document, then sorts out its top-level keys. Too deep nesting, broken JSON, a top level
 * that is no object or a wrong format refuse the file; other problems are only counted in
 * ContentErrors and a file is still returned. A result alone therefore does not mean the content
 * had no errors.
 */
#include "platform/content/ObjectFile.h"

#include <algorithm>

namespace sf {
namespace {

// The first byte where the nesting passes the limit, or nothing. Brackets inside
// strings do not count; the JSON parser reports everything else.
std::optional<std::size_t> FindTooDeep(std::string_view text, int maximumDepth) {
    int depth = 0;
    bool isInString = false;
    bool isEscaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Text such as "a\"]" shows why escapes are tracked: the escaped quote does not end the
        // string, so the bracket after it is not counted.
        if (isInString) {
            if (isEscaped) {
                isEscaped = false;
            } else if (c == '\\') {
                isEscaped = true;
            } else if (c == '"') {
                isInString = false;
            }
        } else if (c == '"') {
            isInString = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 2, "[[[" returns offset 2, the bracket that opens the third level.
            if (++depth > maximumDepth) return i;
        } else if (c == ']' || c == '}') {
            // A stray closing bracket can take depth below zero. That does no harm to the limit,
            // because the JSON parser stops at that bracket and reads nothing behind it.
            --depth;
        }
    }
    return std::nullopt;
}

// The JSON reader's own message without its "[json.exception...] parse error at ...:" prefix.
std::string ReaderMessage(std::string_view message) {
    if (const auto prefixEnd = message.find(']'); prefixEnd != std::string_view::npos)
        message.remove_prefix(prefixEnd + 1);
    // A number overflow message has the bracketed id but no place, so only the id is cut from it.
    if (message.starts_with(" parse error")) {
        if (const auto place = message.find(": "); place != std::string_view::npos)
            message.remove_prefix(place + 2);
    }
    while (message.starts_with(' ')) message.remove_prefix(1);
    return std::string(message);
}

// Builds the document like nlohmann::json::parse, but keeps where reading
// stopped for every kind of failure (a number too large for a double included,
// which the plain parse reports without a place).
class PlacedDomReader : public nlohmann::detail::json_sax_dom_parser<nlohmann::json> {
public:
    // The false turns off exceptions in the base class, so failure shows as sax_parse returning
    // false. The parser is a template on the reader's type, which is why the parse_error below is
    // called although it only hides the base's.
    explicit PlacedDomReader(nlohmann::json& document) : json_sax_dom_parser(document, false) {}

    template <class Exception>
    bool parse_error(std::size_t position, const std::string&, const Exception& error) {
        // `position` counts from 1 and names the character the reader stopped at.
        errorOffset = position == 0 ? 0 : position - 1;
        errorMessage = ReaderMessage(error.what());
        return false;
    }

    std::size_t errorOffset = 0;
    std::string errorMessage;
};

// Puts line and column behind the file name, giving "name:3:14: message".
void ReportAt(ContentErrors& errors, const std::string& name, std::string_view text, std::size_t offset,
              const std::string& message) {
    const TextPosition at = PositionOf(text, offset);
    errors.ReportFile(name + ":" + std::to_string(at.line) + ":" + std::to_string(at.column), message);
}

}  // namespace

TextPosition PositionOf(std::string_view text, std::size_t byteOffset) {
    // Reading may stop at the end of the text, so the offset is held to its length.
    byteOffset = std::min(byteOffset, text.size());
    TextPosition position;
    for (std::size_t i = 0; i < byteOffset; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++position.line;
            // Columns count characters, not bytes: UTF-8 continuation bytes (10xxxxxx) are skipped
            // below, so a two-byte letter moves the column by one.
            position.column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++position.column;
        }
    }
    return position;
}

std::optional<ObjectFile> ObjectFile::Parse(std::string_view text, std::string name, ObjectFileKind kind,
                                            ContentErrors& errors) {
    if (const auto tooDeep = FindTooDeep(text, kMaximumDepth)) {
        ReportAt(errors, name, text, *tooDeep,
                 "nested deeper than " + std::to_string(kMaximumDepth) + " levels; file refused");
        return std::nullopt;
    }
    nlohmann::json document;
    PlacedDomReader reader(document);
    if (!nlohmann::json::sax_parse(text, &reader)) {
        ReportAt(errors, name, text, reader.errorOffset, reader.errorMessage + "; file refused");
        return std::nullopt;
    }
    if (!document.is_object()) {
        errors.Report(name, "", "an object file is a JSON object {\"format\": 1, ...}; file refused");
        return std::nullopt;
    }
    const char* listKey = kind == ObjectFileKind::Objects ? "objects" : "rows";
    // Starts as an empty container of the right kind, so a file whose list is absent or of the
    // wrong type yields no entries instead of a null.
    nlohmann::json list =
        kind == ObjectFileKind::Objects ? nlohmann::json::array() : nlohmann::json::object();
    bool hasFormat = false;
    for (auto& [key, value] : document.items()) {
        if (key == "format") {
            hasFormat = true;
            // The type is tested before the value is read. 1.0 is stored as a float and so is
            // refused, although it equals 1.
            if (!value.is_number_integer() || value.get<std::int64_t>() != kFormat) {
                errors.Report(name, "/format",
                              "format " + Excerpt(value.dump()) + " is not read by this build (it reads " +
                                  std::to_string(kFormat) + "); file refused");
                return std::nullopt;
            }
        } else if (key == listKey) {
            if (kind == ObjectFileKind::Objects ? value.is_array() : value.is_object()) {
                list = std::move(value);
            } else {
                errors.Report(name, JsonPointer("", key),
                              kind == ObjectFileKind::Objects ? "expected an array of objects"
                                                              : "expected an object of rows by id");
            }
        } else {
            errors.Report(name, JsonPointer("", key), "unknown key");
        }
    }
    if (!hasFormat) errors.Report(name, "", "missing \"format\": 1; read as format 1");
    // The name is moved only here, after the last report that quotes it.
    return ObjectFile(std::move(name), kind, std::move(list));
}

}  // namespace sf
