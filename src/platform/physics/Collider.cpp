/*
 * Gives an enabled collider a body in the physics world and keeps the two in step. Changes of
 * shape, centre or trigger state replace the body through Rebuild; moves and layer changes go
 * through SyncToWorld. SyncFromWorld carries the solver's result back to the transform, for
 * dynamic bodies only. The synced values remember the last agreed pose, which is how a move by
 * game code is told from one by the solver.
 */
#include "platform/physics/Collider.h"

#include <cstdint>

#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/physics/PhysicsScene.h"
#include "platform/physics/Rigidbody.h"

namespace sf {

Collider::Collider(CollisionShape shape, Vector3 center, bool isTrigger)
    : shapeValue(std::move(shape)), centerValue(center), isTriggerValue(isTrigger) {}

void Collider::SetShape(CollisionShape shape) {
    shapeValue = std::move(shape);
    Rebuild();
}

void Collider::SetCenter(Vector3 center) {
    centerValue = center;
    Rebuild();
}

void Collider::SetIsTrigger(bool isTrigger) {
    isTriggerValue = isTrigger;
    Rebuild();
}

Vector3 Collider::WorldCenter() const { return transform().TransformPoint(centerValue); }

// Walks from this object up through its parents and returns the nearest rigid body not yet
// destroyed, or null, which makes the collider static.
Rigidbody* Collider::attachedRigidbody() const {
    for (const Transform* at = &transform(); at; at = at->parent()) {
        for (Rigidbody* rigidbody : at->gameObject().GetComponents<Rigidbody>()) {
            if (!rigidbody->isDestroyed()) return rigidbody;
        }
    }
    return nullptr;
}

void Collider::OnEnable() { Rebuild(); }

void Collider::OnDisable() { RemoveBody(); }

void Collider::OnDestroy() { RemoveBody(); }

void Collider::RemoveBody() {
    if (bodyId == BodyId::None) return;
    if (auto* physics = static_cast<PhysicsScene*>(scene.Get())) {
        physics->Unregister(bodyId);
        physics->world().RemoveBody(bodyId);
    }
    bodyId = BodyId::None;
    scene.Reset();
}

// The old body goes first, so a collider has at most one. A disabled collider ends without a body
// but keeps its settings, and OnEnable builds from them later.
void Collider::Rebuild() {
    RemoveBody();
    if (isDestroyed() || !isActiveAndEnabled()) return;
    PhysicsScene& physics = PhysicsScene::Of(engine());

    BodyDescription description;
    description.shape = shapeValue;
    description.position = WorldCenter();
    description.rotation = transform().rotation();
    description.layer = gameObject().layer();
    description.tag = gameObject().tag();
    description.isTrigger = isTriggerValue;
    bodyType = BodyType::Static;
    if (const Rigidbody* rigidbody = attachedRigidbody()) {
        // A collider below the rigid body's object is one of its parts: it follows
        // the object and never meets the other parts.
        description.group = reinterpret_cast<std::uintptr_t>(&rigidbody->gameObject());
        // A part is kinematic even when its rigid body is dynamic, so the solver moves only the
        // body on the rigid body's own object.
        const bool isPart = &rigidbody->gameObject() != &gameObject();
        bodyType = rigidbody->isKinematic() || isPart ? BodyType::Kinematic : BodyType::Dynamic;
        description.mass = rigidbody->mass();
        description.usesGravity = rigidbody->useGravity();
        description.isRotationFrozen = rigidbody->freezeRotation();
        description.linearVelocity = rigidbody->pendingVelocity;
    }
    description.type = bodyType;

    bodyId = physics.world().AddBody(description);
    if (bodyId == BodyId::None) {
        LogError("Collider on '" + gameObject().name() + "' has no body");
        return;
    }
    scene = physics.ref();
    physics.Register(bodyId, *this);
    syncedPosition = description.position;
    syncedRotation = description.rotation;
    syncedLayer = description.layer;
}

void Collider::SyncToWorld(PhysicsWorld& world) {
    if (bodyId == BodyId::None) return;
    const Vector3 position = WorldCenter();
    const Quaternion rotation = transform().rotation();
    if (!(position == syncedPosition) || !(rotation == syncedRotation)) {
        if (world.SetPose(bodyId, position, rotation)) {
            // Recorded only when the world accepted the pose, so a refused one is tried again at
            // the next sync.
            syncedPosition = position;
            syncedRotation = rotation;
        }
    }
    if (gameObject().layer() != syncedLayer && world.SetLayer(bodyId, gameObject().layer()))
        syncedLayer = gameObject().layer();
}

void Collider::SyncFromWorld(const PhysicsWorld& world) {
    if (bodyId == BodyId::None || bodyType != BodyType::Dynamic) return;
    const Quaternion rotation = world.Rotation(bodyId);
    // The body sits at the collider's centre, so the rotated offset is taken off to find the
    // object's origin: a body at height 5 with an unrotated offset of 1 upward puts the object at
    // height 4.
    transform().SetPositionAndRotation(world.Position(bodyId) - rotation * centerValue, rotation);
    // Compare later syncs with what the transform now says, so only moves made by
    // game code teleport the body.
    syncedPosition = WorldCenter();
    syncedRotation = transform().rotation();
}

}  // namespace sf
