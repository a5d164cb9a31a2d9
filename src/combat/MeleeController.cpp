#include "combat/MeleeController.h"

#include "combat/CombatRandom.h"
#include "combat/FPSPlayerController.h"
#include "platform/animation/Animation.h"
#include "platform/audio/AudioSource.h"

namespace sf {

void MeleeController::Start() { SetUpDetector(); }

void MeleeController::SetUpDetector() {
    if (isDetectorSetUp || !scripMeleeAttack) return;
    isDetectorSetUp = true;
    scripMeleeAttack->SetDamage(damage);
    if (isOnline && scriptPlayer) scripMeleeAttack->SetPlayerId(scriptPlayer->PlayerId());
}

void MeleeController::Fire() {
    // A swing can come before the weapon's first frame (a remote call, a test).
    SetUpDetector();
    if (scripMeleeAttack) scripMeleeAttack->SwitchOn(true);
    if (ani && ani->HasClip("Fire")) ani->Play("Fire", aniFireSpeed);
    if (soundEffect) {
        soundEffect->SetPitch(CombatRandom::Shared().Range(0.8f, 1.0f));
        soundEffect->PlayOneShot(fireEffect);
    }
    if (isOnline && scriptPlayer) scriptPlayer->CallMeleeAttack();
    // Each swing keeps its own timer: a second swing does not extend the first.
    Invoke("DisableScriptMelee", kSwingSeconds, [this] { DisableScriptMelee(); });
}

void MeleeController::DisableScriptMelee() {
    if (scripMeleeAttack) scripMeleeAttack->SwitchOn(false);
}

}  // namespace sf
