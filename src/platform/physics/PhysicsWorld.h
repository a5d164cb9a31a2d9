// A physics world on Bullet, advanced by the caller one fixed step at a time
// (Step(0.02) runs exactly one solver step of 0.02 s, no hidden substeps).
// Bodies carry a layer, a tag and an opaque owner handle; the per-layer matrix
// decides which bodies meet; contacts and triggers go to one listener.
// Every input is checked: a NaN, an infinity, a zero direction or a negative
// size is a logged error and a safe return, and never reaches Bullet.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "base/Math.h"
#include "platform/physics/BodyDescription.h"
#include "platform/physics/CollisionMatrix.h"
#include "platform/physics/CollisionShape.h"
#include "platform/physics/ContactListener.h"
#include "platform/physics/PhysicsQueries.h"

namespace sf {

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Bodies. AddBody returns BodyId::None after logging why a description was refused.
    BodyId AddBody(const BodyDescription& description);
    // Immediate, or after the step when called from a contact callback.
    void RemoveBody(BodyId body);
    bool HasBody(BodyId body) const;
    std::size_t BodyCount() const;
    std::optional<ColliderRef> Collider(BodyId body) const;

    Vector3 Position(BodyId body) const;
    Quaternion Rotation(BodyId body) const;
    // Teleports a static or dynamic body; a kinematic body moves there during the
    // next step and pushes what is in its way (its velocity comes from the move).
    bool SetPose(BodyId body, Vector3 position, Quaternion rotation);
    bool SetLayer(BodyId body, int layer);
    // A disabled body stays known but takes part in no step, query or contact.
    bool SetEnabled(BodyId body, bool isEnabled);
    bool IsEnabled(BodyId body) const;

    // Dynamic bodies.
    Vector3 LinearVelocity(BodyId body) const;
    Vector3 AngularVelocity(BodyId body) const;
    bool SetLinearVelocity(BodyId body, Vector3 velocity);
    bool SetAngularVelocity(BodyId body, Vector3 degreesPerSecond);
    bool AddImpulse(BodyId body, Vector3 impulse);
    bool AddVelocityChange(BodyId body, Vector3 velocityChange);
    bool AddAngularImpulse(BodyId body, Vector3 impulse);
    bool AddForce(BodyId body, Vector3 force);  // applied during the next step
    // A push away from `center` that fades linearly to nothing at `radius`;
    // `upwardsModifier` lowers the apparent centre so bodies are also thrown up.
    bool AddExplosionForce(BodyId body, float power, Vector3 center, float radius, float upwardsModifier);
    bool SetUsesGravity(BodyId body, bool usesGravity);
    bool SetRotationFrozen(BodyId body, bool isFrozen);
    bool SetDamping(BodyId body, float linear, float angular);
    bool Sleep(BodyId body);
    bool IsSleeping(BodyId body) const;

    // World.
    void SetGravity(Vector3 gravity);
    Vector3 Gravity() const;
    bool SetLayersCollide(int first, int second, bool doCollide);
    const CollisionMatrix& Matrix() const;
    // Not owned; nullptr for none. Must outlive the world or be cleared.
    void SetContactListener(ContactListener* listener);
    // One solver step of `seconds`, then the contact events. False for a bad step.
    bool Step(float seconds);

    // Queries. Directions need not be unit length but must not be zero.
    std::optional<RaycastHit> Raycast(Vector3 origin, Vector3 direction, float maxDistance,
                                      const QueryFilter& filter = {}) const;
    // Every collider on the ray (one hit each), nearest first.
    std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                       const QueryFilter& filter = {}) const;
    // Sweeps a convex shape (box, sphere, capsule) and returns the first collider met.
    std::optional<RaycastHit> ShapeCast(const CollisionShape& shape, Vector3 origin, Quaternion rotation,
                                        Vector3 direction, float maxDistance,
                                        const QueryFilter& filter = {}) const;
    std::optional<RaycastHit> SphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                                         const QueryFilter& filter = {}) const;
    // An upright capsule whose centre is `center`; `height` includes the caps.
    std::optional<RaycastHit> CapsuleCast(Vector3 center, float radius, float height, Vector3 direction,
                                          float maxDistance, const QueryFilter& filter = {}) const;
    // Every collider touching the sphere, each once, in body id order.
    std::vector<ColliderRef> OverlapSphere(Vector3 center, float radius,
                                           const QueryFilter& filter = {}) const;
    std::vector<ColliderRef> OverlapShape(const CollisionShape& shape, Vector3 position, Quaternion rotation,
                                          const QueryFilter& filter = {}) const;
    // The deepest penetration of a convex shape into each collider it overlaps.
    std::vector<Penetration> ComputePenetrations(const CollisionShape& shape, Vector3 position,
                                                 Quaternion rotation, const QueryFilter& filter = {}) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

}  // namespace sf
