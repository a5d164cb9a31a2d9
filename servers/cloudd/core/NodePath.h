// A validated node address: the segments of a request path such as "/users/12/name"
// (the ".json" suffix already removed). Keys are non-empty UTF-8 of at most 768
// bytes without control characters or any of . $ # [ ] /, at most 32 deep.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sf::cloudd {

constexpr size_t kMaxKeyBytes = 768;
constexpr size_t kMaxDepth = 32;
// The longest path text (segments joined by "/") that can hold kMaxDepth keys.
constexpr size_t kMaxPathBytes = kMaxDepth * (kMaxKeyBytes + 1);

bool IsValidKey(std::string_view key);

class NodePath {
public:
    NodePath() = default;
    explicit NodePath(std::vector<std::string> segments);

    // "" and "/" are the root; on failure error says what is wrong.
    static std::optional<NodePath> Parse(std::string_view path, std::string& error);

    const std::vector<std::string>& Segments() const { return segments; }
    size_t Depth() const { return segments.size(); }
    bool IsRoot() const { return segments.empty(); }
    NodePath Child(std::string key) const;
    NodePath Prefix(size_t depth) const;
    bool StartsWith(const NodePath& prefix) const;
    // Segments joined by "/", no leading slash; the root is "".
    std::string Text() const;

private:
    std::vector<std::string> segments;
};

}  // namespace sf::cloudd
