// The shape of a collider, described without Bullet: box, sphere, upright
// capsule or triangle mesh. A description is checked by Validate() before any
// body or query is built from it, so bad sizes never reach the solver.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Math.h"

namespace sf {

struct TriangleMeshData {
    std::vector<Vector3> vertices;
    std::vector<std::uint32_t> indices;  // three per triangle
};

struct CollisionShape {
    enum class Kind { Box, Sphere, Capsule, TriangleMesh };

    Kind kind = Kind::Box;
    Vector3 halfExtents{0.5f, 0.5f, 0.5f};  // box
    float radius = 0.5f;                    // sphere, capsule
    float height = 2.0f;                    // capsule: total height along local y, caps included
    std::shared_ptr<const TriangleMeshData> mesh;

    static CollisionShape Box(Vector3 halfExtents);
    static CollisionShape Sphere(float radius);
    static CollisionShape Capsule(float radius, float height);
    static CollisionShape TriangleMesh(std::vector<Vector3> vertices, std::vector<std::uint32_t> indices);

    // Empty when the shape can be built; otherwise the reason, for the log.
    std::string Validate() const;
    bool IsConvex() const { return kind != Kind::TriangleMesh; }
};

}  // namespace sf
