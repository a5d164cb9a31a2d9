/*
 * Keeps children sorted by value, then key: Update derives a value with OrderingValueOf and uses
 * the key-to-value map to find the entry it replaces.
 */
#include "cloudd/core/ChildIndex.h"

namespace sf::cloudd {

bool OrderedChildLess::operator()(const OrderedChild& left, const OrderedChild& right) const {
    const int order = CompareValues(left.value, right.value);
    if (order != 0) return order < 0;
    return KeyLess()(left.key, right.key);
}

// On equal values isAfterKeys decides: true places the bound behind all tied keys, false in front
// of them.
bool OrderedChildLess::operator()(const OrderedChild& left, const OrderBound& right) const {
    const int order = CompareValues(left.value, *right.value);
    return order != 0 ? order < 0 : right.isAfterKeys;
}

bool OrderedChildLess::operator()(const OrderBound& left, const OrderedChild& right) const {
    const int order = CompareValues(*left.value, right.value);
    return order != 0 ? order < 0 : !left.isAfterKeys;
}

Json OrderingValueOf(const Json& child, const NodePath& orderChild) {
    const Json* node = &child;
    for (const std::string& segment : orderChild.Segments()) {
        if (!node->is_object()) return nullptr;
        const auto found = node->find(segment);
        if (found == node->end()) return nullptr;
        node = &*found;
    }
    if (node->is_object()) return Json::object();
    return *node;
}

void ChildIndex::Update(const std::string& key, const Json* child, const NodePath& orderChild) {
    std::optional<Json> value;
    if (child != nullptr) value = OrderingValueOf(*child, orderChild);
    const auto known = valueOfKey.find(key);
    if (known != valueOfKey.end()) {
        // Most writes below a child leave its ordering value, and so its place, as they were.
        if (value && *value == known->second) return;
        // The set finds an entry by value and key, so the old value must be read before valueOfKey
        // drops it.
        entries.erase(OrderedChild{known->second, key});
        valueOfKey.erase(known);
    }
    // Only a null child pointer ends here, with the key gone from both containers; a missing
    // ordering value is indexed as JSON null.
    if (!value) return;
    entries.insert(OrderedChild{*value, key});
    valueOfKey.emplace(key, std::move(*value));
}

}  // namespace sf::cloudd
