/*
 * Start launches one coroutine that waits out the fuse, shows the burst and then clears the
 * grenade away in stages.
 */
#include "combat/TPSGrenadeController.h"

#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Rigidbody.h"

namespace sf {

void TPSGrenadeController::Start() { StartCoroutine(Explode()); }

Routine TPSGrenadeController::Explode() {
    co_await WaitForSeconds(kFuseSeconds);
    if (soundEffect) soundEffect->Play();
    if (!expEffectTemplate.empty()) {
        if (GameObject* effect =
                engine().Instantiate(expEffectTemplate, transform().position(), Quaternion::Identity()))
            Destroy(*effect, kEffectSeconds);
    }
    if (model) Destroy(*model);
    // Stopped and made kinematic, the body stays at the burst point while the object waits for its
    // removal.
    if (Rigidbody* body = GetComponent<Rigidbody>()) {
        body->SetVelocity({});
        body->SetIsKinematic(true);
    }
    Destroy(gameObject(), kRemoveSeconds);
}

}  // namespace sf
