// Makes the Collider on the same object a moving body: dynamic (gravity,
// forces, contacts) or kinematic (follows its transform and pushes what it
// meets). Settings made before the body exists are applied when it is built.
// Without a Collider on its object it has nothing to move (logged once).
#pragma once

#include "platform/engine/Component.h"
#include "platform/physics/PhysicsWorld.h"

namespace sf {

class Collider;

enum class ForceMode {
    Force,           // mass-scaled, over the next step
    Acceleration,    // not mass-scaled, over the next step
    Impulse,         // mass-scaled, at once
    VelocityChange,  // not mass-scaled, at once
};

class Rigidbody : public Component {
public:
    float mass() const { return massValue; }
    void SetMass(float mass);
    bool useGravity() const { return usesGravity; }
    void SetUseGravity(bool use);
    bool isKinematic() const { return isKinematicValue; }
    void SetIsKinematic(bool isKinematic);
    bool freezeRotation() const { return isRotationFrozen; }
    void SetFreezeRotation(bool freeze);

    Vector3 velocity() const;
    void SetVelocity(Vector3 velocity);
    Vector3 angularVelocity() const;  // degrees per second
    void SetAngularVelocity(Vector3 degreesPerSecond);

    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    // The force is given in the object's own axes.
    void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Impulse);
    void AddRelativeTorque(Vector3 torque, ForceMode mode = ForceMode::Impulse);

    void Awake() override;
    void OnDestroy() override;

private:
    friend class Collider;
    // The dynamic body and its world, or null (not logged) while there is none.
    PhysicsWorld* World(BodyId& body) const;
    Collider* collider() const;
    void RebuildCollider();

    float massValue = 1;
    bool usesGravity = true;
    bool isKinematicValue = false;
    bool isRotationFrozen = false;
    Vector3 pendingVelocity;
};

}  // namespace sf
