/*
 * Turns a trigger contact into one melee hit. SwitchOn() arms the detector for a swing,
 * OnTriggerEnter() filters the contact by tag, draws blood and passes the damage on, online as a
 * remote call or offline as a direct call, and then disarms it. The isArmed flag, the component
 * and the collider change together in SwitchOn().
 */
#include "combat/MeleeAttack.h"

#include "combat/BasePlayerController.h"
#include "combat/CombatMatch.h"
#include "combat/CombatNetwork.h"
#include "combat/OfflineTarget.h"
#include "combat/ShotEffects.h"
#include "combat/SurfaceTag.h"
#include "base/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Services.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace sf {

// Starts disarmed, so touching an enemy between swings does nothing until SwitchOn(true).
void MeleeAttack::Awake() { SwitchOn(false); }

void MeleeAttack::SwitchOn(bool on) {
    isArmed = on;
    // Hit volumes are static triggers, and two static bodies never meet: the
    // detector rides on a kinematic body.
    if (Collider* collider = GetComponent<Collider>(); on && collider && !collider->attachedRigidbody())
        gameObject().AddComponent<Rigidbody>()->SetIsKinematic(true);
    SetEnabled(on);
    if (Collider* collider = GetComponent<Collider>()) collider->SetEnabled(on);
}

void MeleeAttack::OnTriggerEnter(GameObject& other) {
    if (!IsOn()) return;
    const std::string& tag = other.tag();
    // Other contacts return without disarming, so a swing that brushes a wall can still hit an
    // enemy later.
    if (tag != kEnemyTag && tag != kEnemyHeadTag) return;  // a head counts as the body
    if (Services::Has<CombatMatch>()) {
        const Transform& at = effBloodPos ? *effBloodPos : transform();
        Services::Get<CombatMatch>()->Effects().DrawBloodEffectHit(at.position(), at.forward(), true);
    }
    if (isOnline) {
        DeliverOnline(other);
    } else {
        DeliverOffline(other);
    }
    // Reached even when the delivery found no target at the root: a tagged contact uses up the
    // swing either way.
    SwitchOn(false);
}

void MeleeAttack::DeliverOnline(GameObject& touched) {
    // The touched collider may be a limb or head deep in the hierarchy; the player component is
    // looked up at its root.
    auto* body = touched.transform().root().gameObject().GetComponent<BasePlayerController>();
    if (!body) {
        LogWarning("Melee hit '" + touched.name() + "' with no player body at its root");
        return;
    }
    if (!Services::Has<CombatNetwork>()) return;
    // Addressed to the victim's view, with the attacker's id as the second argument.
    Services::Get<CombatNetwork>()->SendCall(body->PlayerId(), kGetShotCall, ReceiverGroup::All,
                                             {Value(damage), Value(playerId)});
}

void MeleeAttack::DeliverOffline(GameObject& touched) {
    auto* target = touched.transform().root().gameObject().GetComponent<OfflineTarget>();
    if (!target) {
        LogWarning("Offline melee hit '" + touched.name() + "' with no enemy at its root");
        return;
    }
    target->GetHit(damage, OfflineTarget::kMeleeHit);
}

}  // namespace sf
