// A capsule that walks the scene's physics world the way a player expects: it
// moves by its velocity each fixed step, slides along walls, climbs ledges up to
// `stepHeight`, stands on slopes up to `slopeLimit` degrees (and slides down
// steeper ones), falls under gravity and lands. Every move is a convex sweep of
// the capsule, cut into pieces no longer than its radius, so it never passes
// through a wall however long the step. The object's origin is the capsule's
// foot; the controller adds the capsule Collider and a kinematic Rigidbody.
#pragma once

#include "base/Math.h"
#include "platform/engine/Component.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/PhysicsQueries.h"

namespace sf {

class Collider;
class PhysicsWorld;

class CharacterController : public Component {
public:
    // Set before the object wakes; the capsule is built from them once.
    float radius = 0.35f;
    float height = 1.8f;  // caps included
    float stepHeight = 0.35f;
    float slopeLimit = 45.0f;  // degrees from the horizontal
    LayerMask collisionMask = kAllLayers;
    Vector3 gravity{0, -9.81f, 0};
    bool useGravity = true;

    Vector3 velocity() const { return velocityValue; }
    // Non-finite velocities are refused with a logged error.
    void SetVelocity(Vector3 velocity);
    void AddVelocityChange(Vector3 change);
    // Standing on a walkable surface after the last move.
    bool isGrounded() const { return isGroundedValue; }
    Vector3 groundNormal() const { return groundNormalValue; }
    // The capsule's collider, once awake.
    Collider* collider() const { return capsule; }

    // Gravity and one move by the velocity over `seconds`. Runs every fixed step
    // unless the owner steps it itself (isSteppedByOwner), right after setting
    // the step's velocity, so the order of components does not matter.
    void Step(float seconds);
    bool isSteppedByOwner = false;

    // Moves the capsule by `displacement` at once (walls, steps and slopes as in
    // a step); returns the distance actually travelled.
    float Move(Vector3 displacement);

    void Awake() override;
    void FixedUpdate() override;

private:
    struct SweepResult {
        float distance;  // free travel before the skin touches
        bool isHit;
        Vector3 normal;
        Vector3 point;
    };
    PhysicsWorld* World() const;
    SweepResult Sweep(PhysicsWorld& world, Vector3 foot, Vector3 direction, float distance) const;
    // Moves horizontally with sliding; returns the new foot position.
    Vector3 Slide(PhysicsWorld& world, Vector3 foot, Vector3 move, bool isVertical, bool& isBlockedByWall);
    Vector3 MovePiece(PhysicsWorld& world, Vector3 foot, Vector3 piece);
    Vector3 Depenetrate(PhysicsWorld& world, Vector3 foot) const;
    void UpdateGround(PhysicsWorld& world, Vector3 foot);
    bool IsWalkable(Vector3 normal) const;
    // Whether a hit can carry the capsule: a walkable face, or the edge of one
    // (a step's nose meets the round foot at a slant).
    bool IsSupport(const PhysicsWorld& world, const SweepResult& hit) const;
    QueryFilter Filter() const;

    Collider* capsule = nullptr;
    Vector3 velocityValue;
    bool isGroundedValue = false;
    Vector3 groundNormalValue = Vector3::Up();
};

}  // namespace sf
