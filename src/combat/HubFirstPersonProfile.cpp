/*
 * Maps weapon slots to the item ids the hub holds for the user, and passes the ownership,
 * catalogue and speed questions on to GameMaster.
 */
#include "combat/HubFirstPersonProfile.h"

#include "combat/PlayerLoadout.h"
#include "session/GameMaster.h"

namespace sf {

std::int32_t HubFirstPersonProfile::ItemIdInUse(std::int32_t slot, bool isOnline) const {
    switch (slot) {
        case PlayerLoadout::kGrenadeSlot:
            return PlayerLoadout::kGrenadeItemId;
        case PlayerLoadout::kRifleSlot:
            // Online play reads a separate rifle entry, the one CheckLoadout lets pass without
            // ownership.
            return isOnline ? GameMaster::ItemIdRifleInUserTmp() : GameMaster::ItemIdRifleInUser();
        case PlayerLoadout::kShortGunSlot:
            return GameMaster::ItemIdShortGunInUser();
        case PlayerLoadout::kMeleeSlot:
            return GameMaster::ItemIdMeleeInUser();
        case PlayerLoadout::kSniperSlot:
            return GameMaster::ItemIdSniperInUser();
        default:
            // An unknown slot yields 0, which fits no slot kind: 0 / 100 is 0, while the kinds
            // start at 11.
            return 0;
    }
}

bool HubFirstPersonProfile::CheckItemHave(std::int32_t itemId) const {
    return GameMaster::CheckItemHave(itemId);
}

bool HubFirstPersonProfile::CheckItemExistedInDb(std::int32_t itemId) const {
    return GameMaster::CheckItemExistedInDb(itemId);
}

std::int32_t HubFirstPersonProfile::LevelSpeed() const { return GameMaster::CurrLevelInfo().Speed; }

}  // namespace sf
