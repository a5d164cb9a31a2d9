// What the weapons read from the player's profile: the owned level of an item,
// its catalogue record, the player's level and its accuracy bonus, and the blood
// setting. The hub provides it in the game; CatalogueCombatProfile serves tools
// and tests. The live one is registered in Services.
#pragma once

#include <cstdint>
#include <optional>

#include "session/Item.h"

namespace sf {

class CombatProfile {
public:
    virtual ~CombatProfile() = default;

    // The owned upgrade level of the item, 1 when it is not owned.
    virtual std::int32_t CheckItemLevel(std::int32_t itemId) const = 0;
    // The record for that level, else level 1; nothing when the item is unknown.
    virtual std::optional<Item> GetItemInfo(std::int32_t itemId, std::int32_t level) const = 0;
    virtual std::int32_t UserLevel() const = 0;
    // The Accuracy of the player's level record, added to every weapon's.
    virtual std::int32_t LevelAccuracy() const = 0;
    // 1 reduced blood, 2 full blood, anything else none.
    virtual std::int32_t SettingBloodEffect() const = 0;
};

}  // namespace sf
