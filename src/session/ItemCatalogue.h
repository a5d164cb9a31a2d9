// The item catalogue: every `Item` record keyed by id × 10 + level, with the
// lookups the armory and the weapons use. Lookups never fail: a missing level
// falls back to level 1, a missing item to an all-zero record.
#pragma once

#include "session/Item.h"

#include <cstdint>
#include <map>
#include <vector>

namespace sf {

class ItemCatalogue {
public:
    static constexpr std::int32_t kLowestLevel = 1;
    static constexpr std::int32_t kHighestLevel = 9;  // so that id × 10 + level stays unique

    // Adds the record under its key; false (and nothing changed) when the (id, level)
    // pair is already there or the level is outside 1..9.
    bool Add(const Item& item);

    // The record for (id, level); else the record for (id, 1); else an all-zero record.
    Item GetItemInfo(std::int32_t id, std::int32_t level) const;
    // True when the catalogue has the level-1 record of the id.
    bool CheckItemExistedInDb(std::int32_t id) const;
    // The highest level recorded for the id; 0 when the id is unknown.
    std::int32_t GetMaxLevel(std::int32_t id) const;
    // Ids of the kind that have a level-1 record, ascending.
    std::vector<std::int32_t> GetItemIdsOfKind(ItemKind kind) const;

    const std::map<std::int64_t, Item>& ListItemInfo() const { return records; }
    bool IsEmpty() const { return records.empty(); }

private:
    static std::int64_t KeyOf(std::int32_t id, std::int32_t level);
    const Item* Find(std::int32_t id, std::int32_t level) const;

    std::map<std::int64_t, Item> records;
};

}  // namespace sf
