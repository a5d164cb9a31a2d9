// The effect templates of a match scene: bullets, muzzle flashes, cases,
// blood, and the impact burst and mark of each surface. An empty template
// draws nothing (and is logged once by ShotEffects).
#pragma once

#include <array>

#include "combat/SurfaceTag.h"
#include "platform/engine/ObjectTemplates.h"

namespace sf {

struct SurfaceEffects {
    ObjectTemplate hit;    // the burst, e.g. WoodHitEffect
    ObjectTemplate decal;  // the mark, e.g. WoodDecalEffect
};

struct EffectTemplates {
    ObjectTemplate ownShotBullet;    // carries BulletController or BulletOfflineController
    ObjectTemplate otherShotBullet;  // carries TPSBulletController
    ObjectTemplate BulletMuzzleEffect;
    ObjectTemplate TPSBulletMuzzleEffect;
    ObjectTemplate ShellBulletEffect;
    ObjectTemplate ShellBulletShortGunEffect;
    ObjectTemplate BloodEffectsHit;
    ObjectTemplate BloodEffectsBody;
    ObjectTemplate BloodEffectsHeadshot;
    ObjectTemplate BloodEffectsSmall;
    // Indexed by Surface: Ground, Wood, Metal, Brick (wall), Glass, Sand, Rubby.
    std::array<SurfaceEffects, 7> surfaces;
    ObjectTemplate FlagEffect;

    SurfaceEffects& Of(Surface surface) { return surfaces[static_cast<std::size_t>(surface)]; }
    const SurfaceEffects& Of(Surface surface) const { return surfaces[static_cast<std::size_t>(surface)]; }
};

}  // namespace sf
