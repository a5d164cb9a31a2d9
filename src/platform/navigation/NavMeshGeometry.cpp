/*
 * Gathers a scene's static ground colliders into one list of world-space triangles for the bake.
 * CollectWalkableSolids filters the colliders and AddShape converts each shape, either through a
 * primitive mesh or by copying its triangles. Both arrays only grow, and new indices are offset by
 * the vertex count at that moment, so earlier triangles stay valid. The order in which solids are
 * added shows in the arrays and therefore in the cache key.
 */
#include "platform/navigation/NavMeshGeometry.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/graphics/PrimitiveMesh.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsLayers.h"

namespace sf {
namespace {

// Round solids only need to block and carry agents, not look round: a coarse ring keeps the bake small.
constexpr int kRoundSegments = 12;

// `size` is the full extent, so AddShape doubles half extents and radii. Each point is turned
// about the shape's centre before it is moved; the other order would swing it around the world
// origin.
void AddPrimitive(NavMeshGeometry& geometry, PrimitiveKind kind, Vector3 size, Vector3 position,
                  Quaternion rotation) {
    const PrimitiveGeometry primitive = BuildPrimitive(kind, size, kRoundSegments);
    // Leftover indices that make no whole triangle are ignored: 7 indices give the triangles at 0
    // and 3.
    for (std::size_t i = 0; i + 2 < primitive.indices.size(); i += 3) {
        geometry.AddTriangle(position + rotation * primitive.positions[primitive.indices[i]],
                             position + rotation * primitive.positions[primitive.indices[i + 1]],
                             position + rotation * primitive.positions[primitive.indices[i + 2]]);
    }
}

}  // namespace

void NavMeshGeometry::AddTriangle(Vector3 a, Vector3 b, Vector3 c) {
    // Must be read before the insert: with 6 vertices stored, the new triangle is 6, 7, 8. Corners
    // are not shared between triangles added this way.
    const int first = vertexCount();
    for (const Vector3& p : {a, b, c}) vertices.insert(vertices.end(), {p.x, p.y, p.z});
    triangles.insert(triangles.end(), {first, first + 1, first + 2});
}

void NavMeshGeometry::AddShape(const CollisionShape& shape, Vector3 position, Quaternion rotation) {
    switch (shape.kind) {
        case CollisionShape::Kind::Box:
            AddPrimitive(*this, PrimitiveKind::Box, shape.halfExtents * 2, position, rotation);
            break;
        case CollisionShape::Kind::Sphere:
            AddPrimitive(*this, PrimitiveKind::Sphere, Vector3::One() * (shape.radius * 2), position,
                         rotation);
            break;
        case CollisionShape::Kind::Capsule:
            // A radius of 0.5 and a height of 2 become the size (1, 2, 1).
            AddPrimitive(*this, PrimitiveKind::Capsule, {shape.radius * 2, shape.height, shape.radius * 2},
                         position, rotation);
            break;
        case CollisionShape::Kind::TriangleMesh: {
            if (!shape.mesh) break;
            const TriangleMeshData& mesh = *shape.mesh;
            // Here vertices are copied once and stay shared, so the mesh's index 2 becomes first +
            // 2. Skipping a bad triangle below leaves its vertices in place, which keeps these
            // offsets right.
            const int first = vertexCount();
            for (const Vector3& local : mesh.vertices) {
                const Vector3 p = position + rotation * local;
                vertices.insert(vertices.end(), {p.x, p.y, p.z});
            }
            for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
                const std::uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
                // Validate() refuses such meshes for bodies; the bake skips the bad triangle alike.
                if (a >= mesh.vertices.size() || b >= mesh.vertices.size() || c >= mesh.vertices.size())
                    continue;
                triangles.insert(triangles.end(), {first + static_cast<int>(a), first + static_cast<int>(b),
                                                   first + static_cast<int>(c)});
            }
            break;
        }
    }
}

NavMeshGeometry CollectWalkableSolids(const Engine& engine) {
    NavMeshGeometry geometry;
    for (const Collider* collider : engine.FindObjectsOfType<Collider>()) {
        if (collider->isDestroyed() || !collider->isActiveAndEnabled() || collider->isTrigger()) continue;
        // A solid with a Rigidbody may move, and the baked triangles would not follow it.
        if (collider->gameObject().layer() != kGroundLayer || collider->attachedRigidbody()) continue;
        // Validate() returns a text describing the problem; an empty one means the shape can be
        // used.
        if (!collider->shape().Validate().empty()) continue;
        geometry.AddShape(collider->shape(), collider->WorldCenter(), collider->transform().rotation());
    }
    return geometry;
}

}  // namespace sf
