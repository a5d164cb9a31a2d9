/*
 * Passes mass, velocity, force and torque requests on to the physics body that the Collider on the
 * same object holds. No body id is kept here: each call looks it up again through World, since a
 * rebuild may replace it. Settings are stored in fields first, then either set on the live body or
 * taken up by rebuilding the colliders. Forces, torques and spin need a dynamic body at the time
 * of the call, while a linear velocity can wait in pendingVelocity.
 */
#include "platform/physics/Rigidbody.h"

#include <cmath>

#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsScene.h"

namespace sf {

Collider* Rigidbody::collider() const {
    for (Collider* found : gameObject().GetComponents<Collider>()) {
        if (!found->isDestroyed()) return found;
    }
    return nullptr;
}

// Gives null for a kinematic or static body as well as for a missing one, so callers need no
// kinematic test of their own. The body argument is written only when the result is not null.
PhysicsWorld* Rigidbody::World(BodyId& body) const {
    const Collider* found = collider();
    if (!found || found->bodyId == BodyId::None || found->bodyType != BodyType::Dynamic) return nullptr;
    auto* physics = static_cast<PhysicsScene*>(found->scene.Get());
    if (!physics) return nullptr;
    body = found->bodyId;
    return &physics->world();
}

// Goes through the child colliders too, although World looks only at colliders on this object.
void Rigidbody::RebuildCollider() {
    for (Collider* part : gameObject().GetComponentsInChildren<Collider>(true)) {
        if (!part->isDestroyed()) part->Rebuild();
    }
}

void Rigidbody::Awake() {
    if (!collider()) LogWarning("Rigidbody on '" + gameObject().name() + "' has no Collider to move");
    RebuildCollider();
}

void Rigidbody::OnDestroy() {
    // Back to a static collider, unless the collider goes too.
    RebuildCollider();
}

// The comparison with zero alone would let NaN and infinity through, hence isfinite. A rejected
// mass leaves the old value and the body as they were.
void Rigidbody::SetMass(float mass) {
    if (!std::isfinite(mass) || mass <= 0) {
        LogError("Rigidbody::SetMass: mass must be finite and positive");
        return;
    }
    massValue = mass;
    RebuildCollider();
}

void Rigidbody::SetUseGravity(bool use) {
    usesGravity = use;
    BodyId body;
    if (PhysicsWorld* world = World(body)) world->SetUsesGravity(body, use);
}

void Rigidbody::SetIsKinematic(bool isKinematic) {
    // Setting the same value again must not cost a rebuild or drop a waiting velocity.
    if (isKinematicValue == isKinematic) return;
    isKinematicValue = isKinematic;
    pendingVelocity = {};
    RebuildCollider();
}

void Rigidbody::SetFreezeRotation(bool freeze) {
    isRotationFrozen = freeze;
    BodyId body;
    if (PhysicsWorld* world = World(body)) world->SetRotationFrozen(body, freeze);
}

// While there is no dynamic body this returns what SetVelocity stored, so a caller reads back the
// value it set.
Vector3 Rigidbody::velocity() const {
    BodyId body;
    const PhysicsWorld* world = World(body);
    return world ? world->LinearVelocity(body) : pendingVelocity;
}

void Rigidbody::SetVelocity(Vector3 velocity) {
    if (!velocity.IsFinite()) {
        LogError("Rigidbody::SetVelocity: velocity is not finite on '" + gameObject().name() + "'");
        return;
    }
    BodyId body;
    if (PhysicsWorld* world = World(body)) {
        world->SetLinearVelocity(body, velocity);
    } else {
        pendingVelocity = velocity;
    }
}

Vector3 Rigidbody::angularVelocity() const {
    BodyId body;
    const PhysicsWorld* world = World(body);
    return world ? world->AngularVelocity(body) : Vector3{};
}

void Rigidbody::SetAngularVelocity(Vector3 degreesPerSecond) {
    BodyId body;
    if (PhysicsWorld* world = World(body)) world->SetAngularVelocity(body, degreesPerSecond);
}

// Without a dynamic body the push is dropped, not stored for later.
void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    BodyId body;
    PhysicsWorld* world = World(body);
    if (!world) return;
    switch (mode) {
        case ForceMode::Force:
            world->AddForce(body, force);
            break;
        case ForceMode::Acceleration:
            // Multiplying by the mass cancels the solver's division by it: an acceleration of 3 on
            // a mass of 2 becomes a force of 6, which speeds the body up by 3 again.
            world->AddForce(body, force * massValue);
            break;
        case ForceMode::Impulse:
            world->AddImpulse(body, force);
            break;
        case ForceMode::VelocityChange:
            world->AddVelocityChange(body, force);
            break;
    }
}

void Rigidbody::AddRelativeForce(Vector3 force, ForceMode mode) {
    AddForce(transform().TransformDirection(force), mode);
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
    BodyId body;
    PhysicsWorld* world = World(body);
    if (!world) return;
    if (!torque.IsFinite()) {
        LogError("Rigidbody::AddTorque: torque is not finite on '" + gameObject().name() + "'");
        return;
    }
    const float step = engine().time().fixedDeltaTime;
    switch (mode) {
        case ForceMode::Force:
        case ForceMode::Acceleration:
            // Spread over one fixed step, as the solver would.
            world->AddAngularImpulse(body, torque * step);
            break;
        case ForceMode::Impulse:
            world->AddAngularImpulse(body, torque);
            break;
        case ForceMode::VelocityChange:
            // The torque counts here as a change in radians per second, while the world's angular
            // velocity is in degrees: a torque of 1 adds about 57.3 degrees per second.
            world->SetAngularVelocity(body, world->AngularVelocity(body) + torque * kRadiansToDegrees);
            break;
    }
}

void Rigidbody::AddRelativeTorque(Vector3 torque, ForceMode mode) {
    AddTorque(transform().TransformDirection(torque), mode);
}

}  // namespace sf
