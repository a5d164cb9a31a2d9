// A CombatProfile over an item catalogue and plain values: the owned levels by
// item id, the player's level, accuracy bonus and blood setting. The catalogue
// must outlive it.
#pragma once

#include <map>

#include "combat/CombatProfile.h"
#include "session/ItemCatalogue.h"

namespace sf {

class CatalogueCombatProfile : public CombatProfile {
public:
    explicit CatalogueCombatProfile(const ItemCatalogue& catalogue) : catalogue(catalogue) {}

    std::int32_t CheckItemLevel(std::int32_t itemId) const override;
    std::optional<Item> GetItemInfo(std::int32_t itemId, std::int32_t level) const override;
    std::int32_t UserLevel() const override { return userLevel; }
    std::int32_t LevelAccuracy() const override { return levelAccuracy; }
    std::int32_t SettingBloodEffect() const override { return settingBloodEffect; }

    std::map<std::int32_t, std::int32_t> ownedLevels;
    std::int32_t userLevel = 1;
    std::int32_t levelAccuracy = 0;
    std::int32_t settingBloodEffect = 2;

private:
    const ItemCatalogue& catalogue;
};

}  // namespace sf
