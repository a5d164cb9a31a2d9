// What the offline first-person player asks of GameOfflineController besides
// FirstPersonMatch: the player's death, the hurt overlay toward an enemy, and
// the count of ammunition boxes left to offer. Registered in Services.
#pragma once

#include <cstdint>

#include "base/Math.h"

namespace sf {

class FirstPersonOfflineMatch {
public:
    virtual ~FirstPersonOfflineMatch() = default;

    virtual void ShowPlayerDie(std::int32_t enemyId, Vector3 position, Vector3 forward) = 0;
    virtual void ShowBloodSplatterEffect(bool autoHide, std::int32_t enemyId, Vector3 position) = 0;
    virtual void DecreaseRestoreBulletNumber() = 0;
};

}  // namespace sf
