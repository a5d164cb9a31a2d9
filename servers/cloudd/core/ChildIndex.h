// The children of one node kept sorted by one ordering value (a child path or
// the child's own value) and then by key, so ordered queries with bounds and
// limits walk only the answer instead of sorting the whole node.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "cloudd/core/JsonValue.h"
#include "cloudd/core/NodePath.h"

namespace sf::cloudd {

struct OrderedChild {
    Json value;  // the ordering value; objects are kept as an empty object (they all tie)
    std::string key;
};

// A bound between ordered children: before or after every key holding the value.
struct OrderBound {
    const Json* value;
    bool isAfterKeys;
};

struct OrderedChildLess {
    using is_transparent = void;
    bool operator()(const OrderedChild& left, const OrderedChild& right) const;
    bool operator()(const OrderedChild& left, const OrderBound& right) const;
    bool operator()(const OrderBound& left, const OrderedChild& right) const;
};

// The value a child is ordered by: the child at orderChild (null when missing),
// or the child itself when orderChild is empty ("$value").
Json OrderingValueOf(const Json& child, const NodePath& orderChild);

class ChildIndex {
public:
    using Entries = std::set<OrderedChild, OrderedChildLess>;

    void Update(const std::string& key, const Json* child, const NodePath& orderChild);
    const Entries& Ordered() const { return entries; }
    bool IsEmpty() const { return entries.empty(); }

private:
    Entries entries;
    std::unordered_map<std::string, Json> valueOfKey;
};

}  // namespace sf::cloudd
