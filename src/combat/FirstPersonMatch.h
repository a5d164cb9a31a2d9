// What the first-person player asks of the running match controller beyond the
// combatant model (CombatMatch): the per-match bullet counters it carries from
// one life to the next, the sniper scope and crosshair overlays, the grenade
// button's cooldown and the jump and pickup sounds. GameController online and
// GameOfflineController offline provide it; the live one is registered in
// Services, or set on the player as scriptGameController before it starts.
#pragma once

#include <cstdint>

namespace sf {

// Magazine and reserve of one weapon kind.
struct BulletCount {
    std::int32_t left = 0;
    std::int32_t capacity = 0;
};

class FirstPersonMatch {
public:
    virtual ~FirstPersonMatch() = default;

    // False until the first body of the match has reported its weapons.
    virtual bool IsBulletInit() const = 0;
    virtual void SetIsBulletInit(bool isInit) = 0;
    // The counters last given to CombatMatch::UpdateBulletLeft for kind 1, 2 or 4.
    virtual BulletCount GetBulletLeft(std::int32_t type) const = 0;

    virtual void HideSniperMode() = 0;
    virtual void ShowSniperMode() = 0;
    virtual void HideCrossHair() = 0;
    // Starts the grenade button's cooldown (and online the grenade-kill window).
    virtual void useGrenade() = 0;
    virtual void PlaySoundJumpEffect() = 0;
    virtual void PlaySoundHitItemEffect() = 0;
};

}  // namespace sf
