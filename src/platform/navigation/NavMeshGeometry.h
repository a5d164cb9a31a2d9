// The world triangles a navigation mesh is baked from, gathered from a scene's
// walkable solids: every active, enabled, non-trigger Collider without a
// Rigidbody on the world-solid layer (10). Boxes, spheres and capsules become the
// shared primitive meshes; triangle meshes are taken as they are (wound so that
// Cross(b - a, c - a) points out of the solid: upward on a floor).
#pragma once

#include <cstdint>
#include <vector>

#include "base/Math.h"
#include "platform/physics/CollisionShape.h"

namespace sf {

class Engine;

struct NavMeshGeometry {
    std::vector<float> vertices;  // x, y, z per vertex, world space
    std::vector<int> triangles;   // three vertex indices per triangle

    int vertexCount() const { return static_cast<int>(vertices.size() / 3); }
    int triangleCount() const { return static_cast<int>(triangles.size() / 3); }
    bool empty() const { return triangles.empty(); }

    // Adds a collider shape whose body sits at `position` turned by `rotation`.
    void AddShape(const CollisionShape& shape, Vector3 position, Quaternion rotation);
    void AddTriangle(Vector3 a, Vector3 b, Vector3 c);
};

// The walkable solids of every object the engine holds.
NavMeshGeometry CollectWalkableSolids(const Engine& engine);

}  // namespace sf
