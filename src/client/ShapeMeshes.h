// Triangle meshes of the collider shapes the renderer draws: a box of half
// extent 1 (scaled per draw), a sphere of radius 1, an upright capsule of a
// given radius and total height, and a collider's own triangle mesh with one
// face normal per triangle. Vertices are position then normal, 6 floats each.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/physics/CollisionShape.h"

namespace sf {

struct MeshData {
    std::vector<float> vertices;  // x y z nx ny nz per vertex
    std::vector<std::uint32_t> indices;

    std::size_t vertexCount() const { return vertices.size() / 6; }
};

MeshData BuildBoxMesh();
MeshData BuildSphereMesh(int rings = 16, int segments = 24);
MeshData BuildCapsuleMesh(float radius, float height, int rings = 8, int segments = 24);
// Triangles whose indices fall outside the vertices are left out.
MeshData BuildTriangleMesh(const TriangleMeshData& mesh);

}  // namespace sf
