/*
 * Builds the spawn loadout slot by slot, testing each equipped item and falling back to the slot's
 * default at the first test it fails.
 */
#include "combat/PlayerLoadout.h"

#include <string>

#include "combat/FirstPersonProfile.h"
#include "base/Log.h"

namespace sf {

PlayerLoadout CheckLoadout(const FirstPersonProfile& profile, bool isOnline) {
    PlayerLoadout loadout;
    for (std::int32_t slot = 0; slot < PlayerLoadout::kSlotCount; ++slot) {
        const std::int32_t fallback = PlayerLoadout::kDefaultItemIds[slot];
        const std::int32_t itemId = slot == PlayerLoadout::kGrenadeSlot ? PlayerLoadout::kGrenadeItemId
                                                                        : profile.ItemIdInUse(slot, isOnline);
        const bool mayBeTrial = isOnline && slot == PlayerLoadout::kRifleSlot;
        const char* fault = nullptr;
        // Integer division leaves the kind: 1203 / 100 is 12, which suits slot 2 but is refused in
        // slot 1, where 11 is needed.
        if (itemId / 100 != PlayerLoadout::kSlotKinds[slot]) {
            fault = "is not of this slot's kind";
        } else if (!profile.CheckItemExistedInDb(itemId)) {
            // Ownership comes last and is waived for the default item, so a player who owns
            // nothing still keeps the defaults.
            fault = "is not in the catalogue";
        } else if (!mayBeTrial && itemId != fallback && !profile.CheckItemHave(itemId)) {
            fault = "is not owned";
        }
        if (fault) {
            LogError("Loadout slot " + std::to_string(slot) + ": item " + std::to_string(itemId) + " " +
                     fault + "; using the default item " + std::to_string(fallback));
        }
        loadout.itemIds[slot] = fault ? fallback : itemId;
    }
    return loadout;
}

}  // namespace sf
