// A collider attached to an object: one shape at an offset from the object's
// origin, on the object's layer, tagged with the object's tag. It is a body of
// the scene's physics while it is active and enabled: static by itself, moved
// by the solver when the object has a Rigidbody, or kinematic when that
// Rigidbody is kinematic. A collider below a Rigidbody's object is a part of
// that body: it follows its object and never meets the body's other parts.
// Shape sizes are in world units (scale is not applied).
#pragma once

#include "platform/engine/Component.h"
#include "platform/physics/BodyDescription.h"
#include "platform/physics/CollisionShape.h"

namespace sf {

class PhysicsScene;
class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
public:
    explicit Collider(CollisionShape shape = {}, Vector3 center = {}, bool isTrigger = false);

    const CollisionShape& shape() const { return shapeValue; }
    Vector3 center() const { return centerValue; }
    bool isTrigger() const { return isTriggerValue; }
    // Each of these rebuilds the body; a bad shape is a logged error and leaves no body.
    void SetShape(CollisionShape shape);
    void SetCenter(Vector3 center);
    void SetIsTrigger(bool isTrigger);

    // The body in the scene's world, BodyId::None while inactive or refused.
    BodyId body() const { return bodyId; }
    // The world pose the body should have from the transform.
    Vector3 WorldCenter() const;
    // The Rigidbody on this object or the nearest one above it.
    Rigidbody* attachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsScene;
    friend class Rigidbody;

    void Rebuild();
    void RemoveBody();
    // Before a step: moves the body to the transform when game code moved it.
    void SyncToWorld(PhysicsWorld& world);
    // After a step: a dynamic body moves its transform.
    void SyncFromWorld(const PhysicsWorld& world);

    CollisionShape shapeValue;
    Vector3 centerValue;
    bool isTriggerValue = false;
    BodyId bodyId = BodyId::None;
    BodyType bodyType = BodyType::Static;
    ObjectRef<Component> scene;
    Vector3 syncedPosition;
    Quaternion syncedRotation;
    int syncedLayer = 0;
};

}  // namespace sf
