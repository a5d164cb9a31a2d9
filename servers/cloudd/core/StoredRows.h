// How a change reaches the stores' node rows: one row per leaf, keyed by its path
// ("a/b/c") and holding the leaf's JSON text. Both stores (SQLite and PostgreSQL)
// plan a change's removals and its inserts with these, in their own statements.
#pragma once

#include <functional>
#include <string>

#include "cloudd/core/CloudStore.h"
#include "cloudd/core/JsonValue.h"

namespace sf::cloudd {

// The rows a change below the root must remove before its leaves are written: the
// node's own row (it may have been a leaf that the insert does not overwrite) and
// the rows below it (it may have been an object).
struct ReplacedRows {
    bool isOwnRow = false;
    bool isBelow = false;
};
ReplacedRows RowsReplacedBy(const StoredChange& change);

// Visits every leaf (a value that is neither null nor an object) of value at path,
// depth first; stops and returns false as soon as visit does.
bool ForEachStoredLeaf(const Json& value, const std::string& path,
                       const std::function<bool(const std::string& leafPath, const Json& leaf)>& visit);

}  // namespace sf::cloudd
