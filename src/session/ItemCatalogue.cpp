#include "session/ItemCatalogue.h"

namespace sf {

// 64-bit so that ids announced by other devices cannot overflow the key.
std::int64_t ItemCatalogue::KeyOf(std::int32_t id, std::int32_t level) {
    return static_cast<std::int64_t>(id) * 10 + level;
}

bool ItemCatalogue::Add(const Item& item) {
    if (item.Level < kLowestLevel || item.Level > kHighestLevel) return false;
    return records.emplace(KeyOf(item.Id, item.Level), item).second;
}

// A level outside 1..9 would alias another item's key (1101 at level 10 is 1102 at
// level 0), so it is treated as absent.
const Item* ItemCatalogue::Find(std::int32_t id, std::int32_t level) const {
    if (level < kLowestLevel || level > kHighestLevel) return nullptr;
    const auto found = records.find(KeyOf(id, level));
    return found == records.end() ? nullptr : &found->second;
}

Item ItemCatalogue::GetItemInfo(std::int32_t id, std::int32_t level) const {
    if (const Item* item = Find(id, level)) return *item;
    if (const Item* first = Find(id, kLowestLevel)) return *first;
    return Item{};
}

bool ItemCatalogue::CheckItemExistedInDb(std::int32_t id) const { return Find(id, kLowestLevel) != nullptr; }

std::int32_t ItemCatalogue::GetMaxLevel(std::int32_t id) const {
    for (std::int32_t level = kHighestLevel; level >= kLowestLevel; --level) {
        if (Find(id, level)) return level;
    }
    return 0;
}

std::vector<std::int32_t> ItemCatalogue::GetItemIdsOfKind(ItemKind kind) const {
    std::vector<std::int32_t> ids;
    for (const auto& [key, item] : records) {
        if (item.Level == kLowestLevel && GetItemKind(item.Id) == kind) ids.push_back(item.Id);
    }
    return ids;
}

}  // namespace sf
