/*
 * Answers combat's questions about items, level and settings by passing each one straight to
 * GameMaster, keeping no state of its own.
 */
#include "combat/HubCombatProfile.h"

#include "session/GameMaster.h"

namespace sf {

std::int32_t HubCombatProfile::CheckItemLevel(std::int32_t itemId) const {
    return GameMaster::CheckItemLevel(itemId);
}

std::optional<Item> HubCombatProfile::GetItemInfo(std::int32_t itemId, std::int32_t level) const {
    // The catalogue is asked first, so an unknown id comes back as nullopt and never reaches the
    // hub's lookup.
    if (!GameMaster::CheckItemExistedInDb(itemId)) return std::nullopt;
    return GameMaster::GetItemInfo(itemId, level);
}

std::int32_t HubCombatProfile::UserLevel() const { return GameMaster::UserLevel(); }

std::int32_t HubCombatProfile::LevelAccuracy() const { return GameMaster::CurrLevelInfo().Accuracy; }

std::int32_t HubCombatProfile::SettingBloodEffect() const { return GameMaster::SettingBloodEffect(); }

}  // namespace sf
