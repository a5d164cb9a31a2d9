// What an offline shot hits: an enemy at the root of the collider the ray met.
// The zombies of offline play provide it.
#pragma once

#include <cstdint>

namespace sf {

class OfflineTarget {
public:
    // Hit kinds an offline weapon passes along with the amount.
    static constexpr std::int32_t kBodyHit = 0;
    static constexpr std::int32_t kGunHeadHit = 1;
    static constexpr std::int32_t kSniperHeadHit = 2;
    static constexpr std::int32_t kMeleeHit = 3;
    static constexpr std::int32_t kGrenadeHit = 4;

    virtual ~OfflineTarget() = default;
    virtual void GetHit(std::int32_t amount, std::int32_t type) = 0;
    virtual std::int32_t Hp() const = 0;
};

}  // namespace sf
