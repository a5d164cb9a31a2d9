/*
 * Both Awake methods look for a sound source among the children, inactive ones included, so Fire
 * can play it without searching.
 */
#include "combat/TPSWeaponBehaviour.h"

#include "combat/CombatMatch.h"
#include "combat/ShotEffects.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Services.h"

namespace sf {

void TPSGunController::Awake() {
    if (!audi) audi = GetComponentInChildren<AudioSource>(true);
}

void TPSGunController::Fire() {
    if (audi) audi->Play();
    // The sound has already played here, so without a registered match only the muzzle flash is
    // left out.
    if (!Services::Has<CombatMatch>()) return;
    const Transform& muzzle = firePos ? *firePos : transform();
    Services::Get<CombatMatch>()->Effects().DrawTPSBulletMuzzleEffect(muzzle.position(), muzzle.forward());
}

void TPSMeleeController::Awake() {
    if (!audi) audi = GetComponentInChildren<AudioSource>(true);
}

void TPSMeleeController::Fire() {
    if (audi) audi->Play();
}

}  // namespace sf
