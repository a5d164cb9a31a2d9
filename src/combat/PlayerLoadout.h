// The five weapons a first-person player spawns with, by slot: 0 grenade,
// 1 rifle, 2 shotgun, 3 melee, 4 sniper rifle. CheckLoadout takes the equipped
// items from the profile and replaces any that is unknown to the catalogue, of
// the wrong kind for its slot, or not owned (the online rifle may be an unowned
// free trial) by the slot's default item, with a logged error.
#pragma once

#include <array>
#include <cstdint>

namespace sf {

class FirstPersonProfile;

struct PlayerLoadout {
    static constexpr std::int32_t kGrenadeSlot = 0;
    static constexpr std::int32_t kRifleSlot = 1;
    static constexpr std::int32_t kShortGunSlot = 2;
    static constexpr std::int32_t kMeleeSlot = 3;
    static constexpr std::int32_t kSniperSlot = 4;
    static constexpr std::int32_t kSlotCount = 5;
    // Slot 0 always holds the plain grenade; the equipped grenade only sets the button's cooldown.
    static constexpr std::int32_t kGrenadeItemId = 2101;
    // The item kind (first two digits of the id) each slot takes.
    static constexpr std::array<std::int32_t, kSlotCount> kSlotKinds{21, 11, 12, 13, 14};
    static constexpr std::array<std::int32_t, kSlotCount> kDefaultItemIds{2101, 1101, 1201, 1301, 1401};

    std::array<std::int32_t, kSlotCount> itemIds = kDefaultItemIds;
};

PlayerLoadout CheckLoadout(const FirstPersonProfile& profile, bool isOnline);

}  // namespace sf
