/*
 * Keeps one JSON document in memory and answers ordered, bounded queries over the children of a
 * node. Set changes the document and then brings the declared indexes in line with it, so every
 * change to root has to go through there. RunQuery walks a matching index when there is one and
 * otherwise falls back to the object's key order or to a sort made for that query. Both ways share
 * SelectRange, so they treat bounds and limits alike. Nothing here takes a lock: callers must keep
 * a Set or DeclareIndex from overlapping any other use.
 */
#include "cloudd/core/JsonTree.h"

#include <algorithm>

namespace sf::cloudd {
namespace {

// A location segment starting with "$" matches any key, so rooms/$id matches rooms/x. Only the
// first depth segments are compared; depth must not exceed the length of either side, and 0
// matches everything.
bool MatchesLocation(const std::vector<std::string>& location, const NodePath& path, size_t depth) {
    for (size_t i = 0; i < depth; ++i) {
        const std::string& segment = location[i];
        if (segment.empty() || segment[0] != '$') {
            if (segment != path.Segments()[i]) return false;
        }
    }
    return true;
}

// The part of a sorted container the bounds and limits of the query select, in order.
// boundOf(value, isAfterKeys) finds a bound with the container's own search, so
// only the answer is walked, never the whole node; isBefore orders two bound values;
// isKept drops entries before the limits count them.
template <class Iterator, class BoundOf, class IsBefore, class IsKept>
std::vector<Iterator> SelectRange(Iterator begin, Iterator end, const Query& query, BoundOf boundOf,
                                  IsBefore isBefore, IsKept isKept) {
    // equalTo replaces both startAt and endAt, and selects the entries between the first one equal
    // to it and the last.
    const std::optional<Json>& lower = query.equalTo ? query.equalTo : query.startAt;
    const std::optional<Json>& upper = query.equalTo ? query.equalTo : query.endAt;
    std::vector<Iterator> selected;
    if (lower) begin = boundOf(*lower, false);
    if (upper) end = boundOf(*upper, true);
    // With startAt 5 and endAt 3, begin could lie beyond end and the loops below would run past
    // the container, so crossed bounds give an empty answer.
    if (lower && upper && isBefore(*upper, *lower)) return selected;
    // Walks back from the end to take the last entries, then reverses them into ascending order.
    // When both limits are set, this one wins and limitToFirst is ignored.
    if (query.limitToLast) {
        for (Iterator it = end; it != begin && selected.size() < *query.limitToLast;) {
            --it;
            if (isKept(it)) selected.push_back(it);
        }
        std::reverse(selected.begin(), selected.end());
        return selected;
    }
    const size_t limit = query.limitToFirst.value_or(SIZE_MAX);
    for (Iterator it = begin; it != end && selected.size() < limit; ++it) {
        if (isKept(it)) selected.push_back(it);
    }
    return selected;
}

bool IsValueBefore(const Json& left, const Json& right) { return CompareValues(left, right) < 0; }

// An ordered query over the children of an object without an index: by key
// through the object's own order, otherwise by sorting the ordering values.
Json QueryChildren(const Json& node, const Query& query, const ChildFilter* filter) {
    Json answer = Json::object();
    const Json::object_t& children = node.get_ref<const Json::object_t&>();
    if (query.orderKind == OrderKind::Key) {
        // Bounds of a key query must be strings: get_ref throws on any other type.
        const auto keyBound = [&children](const Json& bound, bool isAfterKeys) {
            const std::string& key = bound.get_ref<const std::string&>();
            return isAfterKeys ? children.upper_bound(key) : children.lower_bound(key);
        };
        const auto isKeyBefore = [](const Json& left, const Json& right) {
            return KeyLess()(left.get_ref<const std::string&>(), right.get_ref<const std::string&>());
        };
        const auto isKept = [filter](Json::object_t::const_iterator it) {
            return filter == nullptr || (*filter)(it->first, it->second);
        };
        for (const auto it :
             SelectRange(children.begin(), children.end(), query, keyBound, isKeyBefore, isKept)) {
            answer.emplace(it->first, it->second);
        }
        return answer;
    }
    // An empty path stands for the child itself, so ordering by value is the same as ordering by a
    // child path of no segments.
    const NodePath orderChild = query.orderKind == OrderKind::Value ? NodePath() : query.orderChild;
    std::vector<OrderedChild> ordered;
    ordered.reserve(children.size());
    for (const auto& [key, child] : children) {
        // The filter runs before the sort, so refused children cost no sorting and isKept below
        // has nothing left to drop.
        if (filter == nullptr || (*filter)(key, child))
            ordered.push_back({OrderingValueOf(child, orderChild), key});
    }
    std::sort(ordered.begin(), ordered.end(), OrderedChildLess());
    const auto childBound = [&ordered](const Json& bound, bool isAfterKeys) {
        return std::lower_bound(ordered.begin(), ordered.end(), OrderBound{&bound, isAfterKeys},
                                OrderedChildLess());
    };
    const auto isKept = [](std::vector<OrderedChild>::const_iterator) { return true; };
    for (const auto it :
         SelectRange(ordered.cbegin(), ordered.cend(), query, childBound, IsValueBefore, isKept)) {
        // The answer is itself a sorted object, so it comes out in key order: the ordering decides
        // which children are chosen, not how they are listed.
        answer.emplace(it->key, children.at(it->key));
    }
    return answer;
}

}  // namespace

const Json* JsonTree::Find(const NodePath& path) const {
    const Json* node = &root;
    for (const std::string& segment : path.Segments()) {
        if (!node->is_object()) return nullptr;
        const auto found = node->find(segment);
        if (found == node->end()) return nullptr;
        node = &*found;
    }
    // An empty tree has a null root, which callers see as absent like any other missing node.
    return node->is_null() ? nullptr : node;
}

bool JsonTree::HasPrimitiveAbove(const NodePath& path) const {
    // One walk down, where asking Find at every level would walk from the root each time.
    const Json* node = &root;
    for (const std::string& segment : path.Segments()) {
        if (node->is_null()) return false;  // absent: nothing below exists either
        if (!node->is_object()) return true;
        const auto found = node->find(segment);
        if (found == node->end()) return false;
        node = &*found;
    }
    // Only nodes strictly above path count: with a = 5 the answer is true for a/b but false for a
    // itself.
    return false;
}

// A null value deletes the node; any other replaces it whole. Nulls or empty objects nested inside
// value are stored as they are. The early returns of a delete leave the tree unchanged, so they
// can skip the index refresh.
void JsonTree::Set(const NodePath& path, Json value) {
    const std::vector<std::string>& segments = path.Segments();
    if (value.is_null()) {
        // Walk down to the parent, remembering the chain so empty parents can be pruned.
        std::vector<Json*> chain{&root};
        for (size_t i = 0; i + 1 < segments.size(); ++i) {
            Json* node = chain.back();
            if (!node->is_object()) return;
            const auto found = node->find(segments[i]);
            if (found == node->end()) return;
            chain.push_back(&*found);
        }
        if (segments.empty()) {
            root = nullptr;
        } else {
            Json* parent = chain.back();
            if (!parent->is_object() || parent->erase(segments.back()) == 0) return;
            // chain[i] is the node named by segments[i - 1] inside chain[i - 1]. Deleting a/b/c as
            // the only leaf empties b, then a, and each is erased from its parent, bottom up, so
            // no erased node is used again. The walk stops at the first ancestor that still has
            // children.
            for (size_t i = chain.size() - 1; i > 0 && chain[i]->empty(); --i) {
                chain[i - 1]->erase(segments[i - 1]);
            }
            if (root.is_object() && root.empty()) root = nullptr;
        }
    } else {
        Json* node = &root;
        for (const std::string& segment : segments) {
            // A primitive on the way down is overwritten: with a = 5, setting a/b to 1 leaves a as
            // {"b":1}.
            if (!node->is_object()) *node = Json::object();
            node = &(*node)[segment];
        }
        *node = std::move(value);
    }
    RefreshIndexes(path);
}

// Builds the index from what the tree already holds, so it can be declared before or after data is
// set.
void JsonTree::DeclareIndex(IndexPattern pattern) {
    patterns.push_back(std::move(pattern));
    RebuildIndexes(patterns.size() - 1, NodePath());
}

// Must run after the tree has changed, since it reads the new state through Find. A change below
// an indexed location touches one entry: for location rooms/$id, setting rooms/x/m1/score updates
// only key m1 in the index of rooms/x. A change at or above the location may replace many
// children, so the indexes under path are built anew.
void JsonTree::RefreshIndexes(const NodePath& path) {
    for (size_t number = 0; number < patterns.size(); ++number) {
        const IndexPattern& pattern = patterns[number];
        const size_t depth = pattern.location.size();
        if (path.Depth() > depth) {
            if (!MatchesLocation(pattern.location, path, depth)) continue;
            const NodePath location = path.Prefix(depth);
            const std::string& key = path.Segments()[depth];
            const NodePath childPath = location.Child(key);
            auto [entry, isNew] = indexes.try_emplace({number, location.Text()});
            entry->second.Update(key, Find(childPath), pattern.orderChild);
            // Empty indexes are not kept here; FindIndex answers for them with a shared empty one.
            if (entry->second.IsEmpty()) indexes.erase(entry);
        } else if (MatchesLocation(pattern.location, path, path.Depth())) {
            RebuildIndexes(number, path);
        }
    }
}

void JsonTree::RebuildIndexes(size_t patternNumber, const NodePath& below) {
    const std::string prefix = below.Text();
    for (auto it = indexes.lower_bound({patternNumber, prefix}); it != indexes.end();) {
        const auto& [number, location] = it->first;
        if (number != patternNumber || location.compare(0, prefix.size(), prefix) != 0) break;
        // Sharing the prefix text is not enough: a/b-c also starts with a/b, and sorts between a/b
        // and a/b/d. Such neighbours are stepped over rather than ending the loop, or the entries
        // after them would stay stale.
        const bool isBelow =
            prefix.empty() || location.size() == prefix.size() || location[prefix.size()] == '/';
        if (isBelow)
            it = indexes.erase(it);
        else
            ++it;
    }
    if (const Json* node = Find(below)) BuildIndexesUnder(patternNumber, *node, below);
}

// Follows the pattern one segment per level, and a "$" segment branches into every child. The
// start must not be deeper than the pattern's location, or the depth test never matches and
// location is read past its end.
void JsonTree::BuildIndexesUnder(size_t patternNumber, const Json& node, const NodePath& at) {
    if (!node.is_object()) return;
    const IndexPattern& pattern = patterns[patternNumber];
    if (at.Depth() == pattern.location.size()) {
        ChildIndex& index = indexes[{patternNumber, at.Text()}];
        for (const auto& [key, child] : node.items()) index.Update(key, &child, pattern.orderChild);
        return;
    }
    const std::string& segment = pattern.location[at.Depth()];
    if (!segment.empty() && segment[0] == '$') {
        for (const auto& [key, child] : node.items()) BuildIndexesUnder(patternNumber, child, at.Child(key));
    } else if (const auto found = node.find(segment); found != node.end()) {
        BuildIndexesUnder(patternNumber, *found, at.Child(segment));
    }
}

// Null means no pattern covers this location and ordering; an empty index means one does but there
// are no entries. HasIndex and RunQuery rely on the difference. The result points into the live
// map, so it must not be kept across a Set.
const ChildIndex* JsonTree::FindIndex(const NodePath& location, const NodePath& orderChild) const {
    for (size_t number = 0; number < patterns.size(); ++number) {
        const IndexPattern& pattern = patterns[number];
        if (pattern.location.size() != location.Depth() ||
            pattern.orderChild.Segments() != orderChild.Segments()) {
            continue;
        }
        if (!MatchesLocation(pattern.location, location, location.Depth())) continue;
        const auto found = indexes.find({number, location.Text()});
        // Static, so the returned pointer outlives the call.
        static const ChildIndex kEmpty;
        return found == indexes.end() ? &kEmpty : &found->second;
    }
    return nullptr;
}

bool JsonTree::HasIndex(const NodePath& location, OrderKind kind, const NodePath& orderChild) const {
    // Objects are already sorted by key, so key order needs no declared index.
    if (kind == OrderKind::Key) return true;
    return FindIndex(location, kind == OrderKind::Value ? NodePath() : orderChild) != nullptr;
}

// An absent or primitive node gives an empty object. Without a matching index the query still
// works, but sorts all children the filter keeps.
Json JsonTree::RunQuery(const NodePath& path, const Query& query, const ChildFilter* filter) const {
    const Json* node = Find(path);
    if (node == nullptr || !node->is_object()) return Json::object();
    if (query.orderKind != OrderKind::Key) {
        const NodePath orderChild = query.orderKind == OrderKind::Value ? NodePath() : query.orderChild;
        if (const ChildIndex* index = FindIndex(path, orderChild)) {
            Json answer = Json::object();
            const ChildIndex::Entries& entries = index->Ordered();
            const auto entryBound = [&entries](const Json& bound, bool isAfterKeys) {
                return entries.lower_bound(OrderBound{&bound, isAfterKeys});
            };
            const auto isKept = [&](ChildIndex::Entries::const_iterator it) {
                // The lookup is dereferenced unchecked, which holds only while each index entry
                // names a present child; RefreshIndexes keeps that true after each Set.
                return filter == nullptr || (*filter)(it->key, *node->find(it->key));
            };
            for (const auto it :
                 SelectRange(entries.begin(), entries.end(), query, entryBound, IsValueBefore, isKept)) {
                answer.emplace(it->key, *node->find(it->key));
            }
            return answer;
        }
    }
    return QueryChildren(*node, query, filter);
}

// For a value that need not be in the tree, so it uses no index and no filter.
Json JsonTree::RunQueryOn(const Json& node, const Query& query) {
    if (!node.is_object()) return Json::object();
    return QueryChildren(node, query, nullptr);
}

}  // namespace sf::cloudd
