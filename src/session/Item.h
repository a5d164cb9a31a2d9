// One catalogue record: the values of one item at one level, as the item data
// file gives them. A plain value; a default-constructed record has every field 0
// or empty, which is what lookups of unknown items answer.
#pragma once

#include <cstdint>
#include <string>

namespace sf {

// The first two digits of a four-digit item id name its kind.
enum class ItemKind : std::int32_t {
    Unknown = 0,
    Rifle = 11,
    ShortGun = 12,
    Melee = 13,
    Sniper = 14,
    Grenade = 21,
    Restore = 22,
    Policer = 31,
    Gangter = 32,
};

struct Item {
    std::int32_t Id = 0;
    std::int32_t Level = 0;
    std::string Name;
    std::string Desc;
    std::string PrefabLocate;
    std::int32_t LevelUnlock = 0;
    std::int32_t Price = 0;
    std::int32_t Accuracy = 0;
    std::int32_t FireRate = 0;
    std::int32_t Capacity = 0;
    std::int32_t BulletNumber = 0;
    std::int32_t Damage = 0;
    std::int32_t Cooldown = 0;
    std::int32_t RestoreHp = 0;
    std::int32_t PriceUpgrade = 0;
    std::int32_t NextLevel = 0;
    std::int32_t UnlockByAds = 0;
    std::int32_t HaveTrial = 0;

    bool operator==(const Item&) const = default;
};

// Unknown for ids that are not four digits or whose first two digits name no kind.
ItemKind GetItemKind(std::int32_t itemId);

// Rifles, short guns and snipers: the kinds that fire bullets from a magazine.
bool IsFirearmKind(ItemKind kind);

}  // namespace sf
