/*
 * Looks levels up in the owned map and records in the catalogue, testing that an id exists before
 * asking for its record.
 */
#include "combat/CatalogueCombatProfile.h"

namespace sf {

std::int32_t CatalogueCombatProfile::CheckItemLevel(std::int32_t itemId) const {
    const auto found = ownedLevels.find(itemId);
    return found == ownedLevels.end() ? 1 : found->second;
}

std::optional<Item> CatalogueCombatProfile::GetItemInfo(std::int32_t itemId, std::int32_t level) const {
    if (!catalogue.CheckItemExistedInDb(itemId)) return std::nullopt;
    return catalogue.GetItemInfo(itemId, level);
}

}  // namespace sf
