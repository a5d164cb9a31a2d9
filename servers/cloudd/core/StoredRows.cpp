/*
 * Works out which old rows a change has to clear and splits its new value into leaf rows.
 * RowsReplacedBy goes by the shape the node had before, and an unknown shape asks for both
 * removals.
 */
#include "cloudd/core/StoredRows.h"

#include <utility>
#include <vector>

namespace sf::cloudd {

ReplacedRows RowsReplacedBy(const StoredChange& change) {
    const bool mayBeLeaf = change.before == StoredShape::Unknown || change.before == StoredShape::Primitive;
    const bool mayHaveRows = change.before == StoredShape::Unknown || change.before == StoredShape::Object;
    // A primitive replaced by a primitive is overwritten by the insert.
    const bool isOverwritten =
        change.before == StoredShape::Primitive && !change.value.is_null() && !change.value.is_object();
    // Replacing 1 by 2 needs no delete; replacing 1 by null or an object removes the node's own
    // row.
    return {mayBeLeaf && !isOverwritten, mayHaveRows};
}

bool ForEachStoredLeaf(const Json& value, const std::string& path,
                       const std::function<bool(const std::string& leafPath, const Json& leaf)>& visit) {
    struct Pending {
        const Json* value;
        std::string path;
    };
    // An explicit stack keeps deep values off the call stack. It points into value, which visit
    // must not change.
    std::vector<Pending> stack{{&value, path}};
    while (!stack.empty()) {
        Pending item = std::move(stack.back());
        stack.pop_back();
        if (item.value->is_null()) continue;
        if (!item.value->is_object()) {
            if (!visit(item.path, *item.value)) return false;
            continue;
        }
        for (const auto& [key, child] : item.value->items())
            stack.push_back({&child, item.path.empty() ? key : item.path + "/" + key});
    }
    return true;
}

}  // namespace sf::cloudd
