// What the first-person player reads from the player's profile when it spawns:
// the item equipped in each weapon slot, whether an item is owned and known to
// the catalogue, and the level record's Speed. HubFirstPersonProfile serves
// the running game; tests register their own. The live one is in Services.
#pragma once

#include <cstdint>

namespace sf {

class FirstPersonProfile {
public:
    virtual ~FirstPersonProfile() = default;

    // The equipped item of weapon slot 0 to 4; online the rifle is the one
    // chosen for this match (it may be a free trial).
    virtual std::int32_t ItemIdInUse(std::int32_t slot, bool isOnline) const = 0;
    virtual bool CheckItemHave(std::int32_t itemId) const = 0;
    virtual bool CheckItemExistedInDb(std::int32_t itemId) const = 0;
    virtual std::int32_t LevelSpeed() const = 0;
};

}  // namespace sf
