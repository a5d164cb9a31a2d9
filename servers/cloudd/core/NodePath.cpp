/*
 * Turns request path text into a list of checked keys and derives other addresses from it. Parse
 * cuts the text at each slash, passes every piece through IsValidKey and stops at the first one
 * refused, leaving the reason in error. Child and Prefix build new paths and leave their source
 * unchanged. Child and the constructor take segments as given, so a caller that did not go through
 * Parse has to check its keys itself.
 */
#include "cloudd/core/NodePath.h"

#include <algorithm>

namespace sf::cloudd {
namespace {

bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        size_t length = 1;
        uint32_t codePoint = lead;
        if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            codePoint = lead & 0x07;
        } else if (lead >= 0xE0) {
            length = 3;
            codePoint = lead & 0x0F;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            codePoint = lead & 0x1F;
        } else if (lead >= 0x80) {
            return false;
        }
        // A sequence cut off by the end of the text is refused before its missing bytes are read.
        if (i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // Overlong forms would give one character several spellings, and so several keys. E0 80 AF
        // decodes to 0x2F, a slash, and is refused as below 0x800.
        const bool isOverlong = (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
        const bool isSurrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
        if (isOverlong || isSurrogate || codePoint > 0x10FFFF) return false;
        i += length;
    }
    return true;
}

}  // namespace

bool IsValidKey(std::string_view key) {
    if (key.empty() || key.size() > kMaxKeyBytes) return false;
    const bool hasForbidden = std::any_of(key.begin(), key.end(), [](char c) {
        const unsigned char byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F || c == '.' || c == '$' || c == '#' || c == '[' || c == ']' ||
               c == '/';
    });
    return !hasForbidden && IsValidUtf8(key);
}

NodePath::NodePath(std::vector<std::string> segments) : segments(std::move(segments)) {}

std::optional<NodePath> NodePath::Parse(std::string_view path, std::string& error) {
    if (path.size() > kMaxPathBytes) {
        error = "path is too long";
        return std::nullopt;
    }
    // Drops one leading slash only: "//a" leaves "/a", whose first segment is empty and fails, as
    // does the last segment of "a/".
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    std::vector<std::string> segments;
    if (path.empty()) return NodePath();
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('/', start);
        const std::string_view segment =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (!IsValidKey(segment)) {
            error = segment.empty() ? "path has an empty segment" : "path has an invalid key";
            return std::nullopt;
        }
        segments.emplace_back(segment);
        if (segments.size() > kMaxDepth) {
            error = "path is too deep";
            return std::nullopt;
        }
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return NodePath(std::move(segments));
}

NodePath NodePath::Child(std::string key) const {
    std::vector<std::string> childSegments = segments;
    childSegments.push_back(std::move(key));
    return NodePath(std::move(childSegments));
}

NodePath NodePath::Prefix(size_t depth) const {
    // A depth past the end is clamped and gives the whole path.
    return NodePath(std::vector<std::string>(segments.begin(), segments.begin() + std::min(depth, Depth())));
}

bool NodePath::StartsWith(const NodePath& prefix) const {
    // The depth test comes first because std::equal reads as many segments here as prefix has.
    // Whole segments are compared, so "users" is not a prefix of "users2/1".
    return prefix.Depth() <= Depth() &&
           std::equal(prefix.segments.begin(), prefix.segments.end(), segments.begin());
}

std::string NodePath::Text() const {
    std::string text;
    for (const std::string& segment : segments) {
        if (!text.empty()) text += '/';
        text += segment;
    }
    return text;
}

}  // namespace sf::cloudd
