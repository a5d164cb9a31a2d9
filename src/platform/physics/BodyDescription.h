// What a body in the physics world is made of: one collider shape and pose, its
// layer, tag and the owner's opaque handle, and how it moves (static, kinematic
// or dynamic). A trigger reports overlaps and never pushes anything.
#pragma once

#include <cstdint>
#include <string>

#include "base/Math.h"
#include "platform/physics/CollisionShape.h"
#include "platform/physics/PhysicsLayers.h"

namespace sf {

// Identifies a body for as long as it is in the world; never reused.
enum class BodyId : std::uint64_t { None = 0 };

enum class BodyType {
    Static,     // never moves on its own; may be teleported
    Kinematic,  // moved by the caller each step; pushes dynamic bodies
    Dynamic,    // moved by the solver: gravity, impulses, contacts
};

struct BodyDescription {
    CollisionShape shape;
    BodyType type = BodyType::Static;
    Vector3 position;
    Quaternion rotation;
    int layer = kDefaultLayer;
    std::string tag;
    std::uint64_t userHandle = 0;  // the owner's object; returned by every hit and contact
    bool isTrigger = false;
    // Bodies sharing a non-zero group never meet: the parts of one moving object.
    std::uint64_t group = 0;

    // Dynamic bodies only.
    float mass = 1.0f;
    bool usesGravity = true;
    float linearDamping = 0.0f;    // 0..1, fraction of velocity lost per second
    float angularDamping = 0.05f;  // 0..1
    bool isRotationFrozen = false;
    Vector3 linearVelocity;
    float friction = 0.6f;
    float restitution = 0.0f;
};

}  // namespace sf
