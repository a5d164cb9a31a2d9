/*
 * Throws the grenade in two steps. Fire() shows the hand model, starts the clip and the sound, and
 * leaves a timer behind; DoThrowGrenade() then hides the model and spawns the flying grenade,
 * which gets its speed, damage and thrower here before the other devices are told.
 */
#include "combat/GrenadeWeaponController.h"

#include "combat/CombatRandom.h"
#include "combat/FPSPlayerController.h"
#include "combat/GrenadeController.h"
#include "platform/animation/Animation.h"
#include "platform/audio/AudioSource.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Rigidbody.h"

namespace sf {

void GrenadeWeaponController::Fire() {
    if (meshGrenade) meshGrenade->SetActive(true);
    if (ani && ani->HasClip("Fire")) ani->Play("Fire", aniFireSpeed);
    if (soundEffect) {
        soundEffect->SetPitch(CombatRandom::Shared().Range(0.8f, 1.0f));
        soundEffect->PlayOneShot(fireEffect);
    }
    Invoke("DoThrowGrenade", kReleaseSeconds, [this] { DoThrowGrenade(); });
}

void GrenadeWeaponController::DoThrowGrenade() {
    if (meshGrenade) meshGrenade->SetActive(false);
    const Transform& from = throwPos ? *throwPos : transform();
    const Vector3 position = from.position();
    const Vector3 forward = from.forward();
    // Leaving here also skips the message at the end, so the others never hear of a grenade that
    // was not spawned.
    if (!engine().templates().Contains(grenadeTemplate)) {
        LogError("GrenadeWeaponController: no grenade template \"" + grenadeTemplate + "\"");
        return;
    }
    GameObject* grenade = engine().Instantiate(grenadeTemplate, position, Quaternion::LookRotation(forward));
    if (!grenade) return;
    if (Rigidbody* body = grenade->GetComponent<Rigidbody>()) body->SetVelocity(forward * kThrowSpeed);
    if (GrenadeController* fuse = grenade->GetComponent<GrenadeController>()) {
        fuse->SetDamage(damage);
        if (isOnline && scriptPlayer) fuse->SetPlayerId(scriptPlayer->PlayerId());
    } else {
        // Only the fuse setup is lost in this case: the object still flies and the throw is still
        // announced.
        LogError("GrenadeWeaponController: grenade template \"" + grenadeTemplate + "\" has no grenade");
    }
    if (isOnline && scriptPlayer) scriptPlayer->DoThrowGrenade(position, forward);
}

}  // namespace sf
