// The CombatProfile of a running game: the live hub's owned item levels and
// catalogue, the player's level and its accuracy bonus, and the blood setting.
// Needs a live GameMaster; without one the hub's own fallbacks answer.
#pragma once

#include "combat/CombatProfile.h"

namespace sf {

class HubCombatProfile : public CombatProfile {
public:
    std::int32_t CheckItemLevel(std::int32_t itemId) const override;
    std::optional<Item> GetItemInfo(std::int32_t itemId, std::int32_t level) const override;
    std::int32_t UserLevel() const override;
    std::int32_t LevelAccuracy() const override;
    std::int32_t SettingBloodEffect() const override;
};

}  // namespace sf
