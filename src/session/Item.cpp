/*
 * Derives an item's kind from its id by integer division, and picks out the kinds that count as
 * firearms.
 */
#include "session/Item.h"

namespace sf {

ItemKind GetItemKind(std::int32_t itemId) {
    if (itemId < 1000 || itemId > 9999) return ItemKind::Unknown;
    // Ids 1101 and 1199 both give 11, so each kind has room for a hundred ids.
    switch (itemId / 100) {
        case 11: return ItemKind::Rifle;
        case 12: return ItemKind::ShortGun;
        case 13: return ItemKind::Melee;
        case 14: return ItemKind::Sniper;
        case 21: return ItemKind::Grenade;
        case 22: return ItemKind::Restore;
        case 31: return ItemKind::Policer;
        case 32: return ItemKind::Gangter;
        default: return ItemKind::Unknown;
    }
}

bool IsFirearmKind(ItemKind kind) {
    return kind == ItemKind::Rifle || kind == ItemKind::ShortGun || kind == ItemKind::Sniper;
}

}  // namespace sf
