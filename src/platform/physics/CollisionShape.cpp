/*
 * Builds shape descriptions and checks them. The factories store what they are given without
 * judging it, so a bad shape can exist until Validate looks at it. Validate reads just the fields
 * that belong to the shape's kind and answers with the first problem it meets.
 */
#include "platform/physics/CollisionShape.h"

#include <cmath>

namespace sf {
namespace {

// NaN and infinity fail here as well as zero and negative sizes.
bool IsPositiveSize(float value) { return std::isfinite(value) && value > 0; }

}  // namespace

CollisionShape CollisionShape::Box(Vector3 halfExtents) {
    CollisionShape shape;
    shape.kind = Kind::Box;
    shape.halfExtents = halfExtents;
    return shape;
}

CollisionShape CollisionShape::Sphere(float radius) {
    CollisionShape shape;
    shape.kind = Kind::Sphere;
    shape.radius = radius;
    return shape;
}

CollisionShape CollisionShape::Capsule(float radius, float height) {
    CollisionShape shape;
    shape.kind = Kind::Capsule;
    shape.radius = radius;
    shape.height = height;
    return shape;
}

CollisionShape CollisionShape::TriangleMesh(std::vector<Vector3> vertices,
                                            std::vector<std::uint32_t> indices) {
    CollisionShape shape;
    shape.kind = Kind::TriangleMesh;
    // Copies of the shape share this one mesh, which is const from here on, so copying a shape
    // stays cheap.
    shape.mesh =
        std::make_shared<TriangleMeshData>(TriangleMeshData{std::move(vertices), std::move(indices)});
    return shape;
}

std::string CollisionShape::Validate() const {
    switch (kind) {
        case Kind::Box:
            if (!IsPositiveSize(halfExtents.x) || !IsPositiveSize(halfExtents.y) ||
                !IsPositiveSize(halfExtents.z))
                return "box half extents must be finite and positive";
            return {};
        case Kind::Sphere:
            if (!IsPositiveSize(radius)) return "sphere radius must be finite and positive";
            return {};
        case Kind::Capsule:
            if (!IsPositiveSize(radius) || !IsPositiveSize(height))
                return "capsule radius and height must be finite and positive";
            // With radius 0.5 the caps alone take up a height of 1, so 0.8 is refused, 1 is
            // accepted and 2 leaves a straight part of 1.
            if (height < 2 * radius) return "capsule height must be at least twice its radius";
            return {};
        case Kind::TriangleMesh: {
            if (!mesh || mesh->indices.empty() || mesh->indices.size() % 3 != 0)
                return "triangle mesh needs a non-empty index list of whole triangles";
            for (const Vector3& vertex : mesh->vertices)
                if (!vertex.IsFinite()) return "triangle mesh has a non-finite vertex";
            // Any index into an empty vertex list fails here too.
            for (const std::uint32_t index : mesh->indices)
                if (index >= mesh->vertices.size()) return "triangle mesh index out of range";
            return {};
        }
    }
    return "unknown shape kind";
}

}  // namespace sf
