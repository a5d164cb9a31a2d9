// The whole database held in memory: one JSON tree plus the child indexes the
// rules declare. Writes keep the indexes in step; ordered queries use an index
// when one exists for the node and ordering, and sort the children otherwise.
// Not locked: the owner serialises writers against readers.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cloudd/core/ChildIndex.h"
#include "cloudd/core/JsonValue.h"
#include "cloudd/core/NodePath.h"
#include "cloudd/core/Query.h"

namespace sf::cloudd {

// Where an index lives: location segments ("$..." matches any key) and the ordering child
// (empty for ".value").
// Whether a child (its key and value) takes part in a query; the others are as if absent.
using ChildFilter = std::function<bool(const std::string& key, const Json& child)>;

struct IndexPattern {
    std::vector<std::string> location;
    NodePath orderChild;
};

class JsonTree {
public:
    // Nullptr when the node is absent.
    const Json* Find(const NodePath& path) const;
    // Whether a value other than an object sits on the way down to path (not at path itself).
    bool HasPrimitiveAbove(const NodePath& path) const;

    // Replaces the node (null deletes it); parents are created as objects and
    // parents left empty vanish.
    void Set(const NodePath& path, Json value);

    void DeclareIndex(IndexPattern pattern);
    bool HasIndex(const NodePath& location, OrderKind kind, const NodePath& orderChild) const;

    // The children of the node at path that the ordered query keeps, as an object. With a
    // filter, the children it refuses are treated as absent before any bound or limit applies.
    Json RunQuery(const NodePath& path, const Query& query, const ChildFilter* filter = nullptr) const;
    // The same query over a node that is not in the tree (sorting its children).
    static Json RunQueryOn(const Json& node, const Query& query);

private:
    void RefreshIndexes(const NodePath& path);
    void RebuildIndexes(size_t patternNumber, const NodePath& below);
    void BuildIndexesUnder(size_t patternNumber, const Json& node, const NodePath& at);
    const ChildIndex* FindIndex(const NodePath& location, const NodePath& orderChild) const;

    Json root;
    std::vector<IndexPattern> patterns;
    // (pattern number, location text) -> index
    std::map<std::pair<size_t, std::string>, ChildIndex> indexes;
};

}  // namespace sf::cloudd
