// The FirstPersonProfile of a running game: the live hub's equipped items,
// owned items, catalogue and current level record.
#pragma once

#include "combat/FirstPersonProfile.h"

namespace sf {

class HubFirstPersonProfile : public FirstPersonProfile {
public:
    std::int32_t ItemIdInUse(std::int32_t slot, bool isOnline) const override;
    bool CheckItemHave(std::int32_t itemId) const override;
    bool CheckItemExistedInDb(std::int32_t itemId) const override;
    std::int32_t LevelSpeed() const override;
};

}  // namespace sf
