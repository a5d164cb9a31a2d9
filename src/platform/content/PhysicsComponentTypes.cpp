// Collider and Rigidbody as object files set them. A collider's fields only
// make a shape together, so they are gathered in ColliderSettings and the
// collider is built once with its final shape.
#include <cmath>
#include <memory>

#include "platform/content/ComponentRegistry.h"
#include "platform/content/PlatformComponentTypes.h"
#include "platform/content/PrimitiveColliderMeshes.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace sf {
namespace {

// The order matches the name list given to "shape" in RegisterPhysicsComponentTypes, whose setter
// casts the name's index straight to this enum: "capsule" is third, so index 2 becomes Capsule. A
// new shape has to go at the same place in both.
enum class ColliderShapeKind { Box, Sphere, Capsule, Wedge, Cylinder };

// The defaults describe a valid unit box and also pass as a sphere or a capsule, because height 2
// is at least 2 * 0.5. Fields the chosen shape does not use stay here unread, so switching "shape"
// needs no clearing of the others.
struct ColliderSettings {
    ColliderShapeKind shape = ColliderShapeKind::Box;
    Vector3 size{1, 1, 1};
    float radius = 0.5f;
    float height = 2;
    Vector3 center;
    bool isTrigger = false;
    // Read back from a mesh collider built elsewhere: kept unless a shape field is set.
    std::shared_ptr<const TriangleMeshData> otherMesh;
};

// The comparison alone already refuses NaN; isfinite is needed for infinity, which is above 0.
bool IsPositive(float value) { return std::isfinite(value) && value > 0; }

// Returns the error text, or an empty string when a shape can be built. Only the fields the chosen
// shape uses are checked, so a sphere with a zero "size" passes. A mesh built elsewhere skips the
// checks, since no shape field describes it.
std::string CheckSettings(const ColliderSettings& settings) {
    if (settings.otherMesh) return {};
    switch (settings.shape) {
        case ColliderShapeKind::Sphere:
            return IsPositive(settings.radius) ? "" : "a sphere's radius must be above 0";
        case ColliderShapeKind::Capsule:
            if (!IsPositive(settings.radius) || !IsPositive(settings.height))
                return "a capsule's radius and height must be above 0";
            // The height includes both round caps, so it cannot be less than two radii: radius 1.5
            // with the default height 2 is refused because 2 < 3.
            return settings.height < 2 * settings.radius
                       ? "a capsule's height must be at least twice its radius"
                       : "";
        case ColliderShapeKind::Box:
        case ColliderShapeKind::Wedge:
        case ColliderShapeKind::Cylinder:
            return IsPositive(settings.size.x) && IsPositive(settings.size.y) && IsPositive(settings.size.z)
                       ? ""
                       : "every part of \"size\" must be above 0";
    }
    return "unknown shape";
}

CollisionShape ShapeOf(const ColliderSettings& settings) {
    // This has to come before the switch: for such a mesh ReadSettings leaves "shape" at Box,
    // which would otherwise replace it with a box.
    if (settings.otherMesh) {
        CollisionShape shape;
        shape.kind = CollisionShape::Kind::TriangleMesh;
        shape.mesh = settings.otherMesh;
        return shape;
    }
    const auto meshOf = [&settings](PrimitiveKind kind) {
        CollisionShape shape;
        shape.kind = CollisionShape::Kind::TriangleMesh;
        // Takes the full size, unlike Box below; equal kinds and sizes get the same shared mesh.
        shape.mesh = PrimitiveColliderMeshes::MeshFor(kind, settings.size);
        return shape;
    };
    switch (settings.shape) {
        case ColliderShapeKind::Box:
            // Box wants half extents, so a size of 1, 2, 3 goes in as 0.5, 1, 1.5.
            return CollisionShape::Box(settings.size * 0.5f);
        case ColliderShapeKind::Sphere:
            return CollisionShape::Sphere(settings.radius);
        case ColliderShapeKind::Capsule:
            return CollisionShape::Capsule(settings.radius, settings.height);
        case ColliderShapeKind::Wedge:
            return meshOf(PrimitiveKind::Wedge);
        case ColliderShapeKind::Cylinder:
            return meshOf(PrimitiveKind::Cylinder);
    }
    return CollisionShape::Box(settings.size * 0.5f);
}

// The reverse of ShapeOf: it turns a built collider back into settings, so one field can be
// changed and the whole shape rebuilt by WriteSettings.
ColliderSettings ReadSettings(const Collider& collider) {
    ColliderSettings settings;
    const CollisionShape& shape = collider.shape();
    settings.center = collider.center();
    settings.isTrigger = collider.isTrigger();
    settings.radius = shape.radius;
    settings.height = shape.height;
    switch (shape.kind) {
        case CollisionShape::Kind::Box:
            settings.shape = ColliderShapeKind::Box;
            settings.size = shape.halfExtents * 2.0f;
            break;
        case CollisionShape::Kind::Sphere:
            settings.shape = ColliderShapeKind::Sphere;
            break;
        case CollisionShape::Kind::Capsule:
            settings.shape = ColliderShapeKind::Capsule;
            break;
        case CollisionShape::Kind::TriangleMesh:
            // A triangle mesh does not say which primitive it came from, so the mesh table is
            // asked. A mesh it does not know, or one of a kind other than wedge and cylinder, is
            // carried along whole in otherMesh.
            if (const auto key = PrimitiveColliderMeshes::Describe(shape.mesh.get());
                key && (key->kind == PrimitiveKind::Wedge || key->kind == PrimitiveKind::Cylinder)) {
                settings.shape = key->kind == PrimitiveKind::Wedge ? ColliderShapeKind::Wedge
                                                                   : ColliderShapeKind::Cylinder;
                // This is the exact size the mesh was made for, so writing it back unchanged finds
                // the same shared mesh again.
                settings.size = key->size;
            } else {
                settings.otherMesh = shape.mesh;
            }
            break;
    }
    return settings;
}

// The shape is set on every write, even if only the center changed; center and trigger flag are
// touched only when they differ from what the collider has.
void WriteSettings(Collider& collider, const ColliderSettings& settings) {
    collider.SetShape(ShapeOf(settings));
    if (!(collider.center() == settings.center)) collider.SetCenter(settings.center);
    if (collider.isTrigger() != settings.isTrigger) collider.SetIsTrigger(settings.isTrigger);
}

}  // namespace

void RegisterPhysicsComponentTypes(ComponentRegistry& registry) {
    TypedComponentType<Collider, ColliderSettings>::Staging staging;
    staging.check = CheckSettings;
    // The collider gets its final shape, center and trigger flag in one call and never exists with
    // half of its fields.
    staging.make = [](GameObject& object, const ColliderSettings& settings) {
        return object.AddComponent<Collider>(ShapeOf(settings), settings.center, settings.isTrigger);
    };
    staging.read = ReadSettings;
    staging.write = WriteSettings;
    registry.RegisterStaged<Collider, ColliderSettings>("Collider", std::move(staging))
        .Enum("shape", {"box", "sphere", "capsule", "wedge", "cylinder"},
              [](ColliderSettings& settings, int shape) {
                  settings.shape = static_cast<ColliderShapeKind>(shape);
                  // Any shape field drops a mesh built elsewhere, so ShapeOf builds from the
                  // settings again: setting only "size" to [2, 2, 2] on such a collider gives a
                  // box 2 units wide. "center" and "isTrigger" below leave the mesh in place.
                  settings.otherMesh.reset();
              })
        .Vec3("size",
              [](ColliderSettings& settings, Vector3 size) {
                  settings.size = size;
                  settings.otherMesh.reset();
              })
        .Float("radius",
               [](ColliderSettings& settings, float radius) {
                   settings.radius = radius;
                   settings.otherMesh.reset();
               })
        .Float("height",
               [](ColliderSettings& settings, float height) {
                   settings.height = height;
                   settings.otherMesh.reset();
               })
        .Vec3("center", &ColliderSettings::center)
        .Bool("isTrigger", &ColliderSettings::isTrigger);

    // These fields do not depend on each other here, so each goes straight to its setter without
    // staging.
    registry.Register<Rigidbody>("Rigidbody")
        .Float("mass", [](Rigidbody& body, float mass) { body.SetMass(mass); })
        .Bool("useGravity", [](Rigidbody& body, bool use) { body.SetUseGravity(use); })
        .Bool("isKinematic", [](Rigidbody& body, bool kinematic) { body.SetIsKinematic(kinematic); })
        .Bool("freezeRotation", [](Rigidbody& body, bool freeze) { body.SetFreezeRotation(freeze); });
}

}  // namespace sf
