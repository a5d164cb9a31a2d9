#include "client/ShapeMeshes.h"

#include <algorithm>
#include <cmath>

namespace sf {
namespace {

constexpr float kPi = 3.14159265f;

void AddVertex(MeshData& mesh, Vector3 position, Vector3 normal) {
    mesh.vertices.insert(mesh.vertices.end(),
                         {position.x, position.y, position.z, normal.x, normal.y, normal.z});
}

// Rings of a sphere of `radius` from the top pole to the bottom one; the upper
// half is lifted by `lift` and the lower half lowered by it (a capsule's caps).
MeshData BuildRoundMesh(float radius, float lift, int rings, int segments) {
    MeshData mesh;
    rings = std::max(rings, 2) & ~1;  // even, so the equator splits the halves
    segments = std::max(segments, 3);
    for (int ring = 0; ring <= rings; ++ring) {
        const float polar = kPi * static_cast<float>(ring) / static_cast<float>(rings);
        // The equator of a capsule is two rows: the bottom of the upper cap and the top of the lower.
        const bool isEquator = ring == rings / 2;
        for (int copy = 0; copy < (isEquator && lift > 0 ? 2 : 1); ++copy) {
            const float y = ring < rings / 2 ? lift : ring > rings / 2 ? -lift : copy == 0 ? lift : -lift;
            for (int segment = 0; segment <= segments; ++segment) {
                const float around = 2 * kPi * static_cast<float>(segment) / static_cast<float>(segments);
                const Vector3 normal{std::sin(polar) * std::cos(around), std::cos(polar),
                                     std::sin(polar) * std::sin(around)};
                AddVertex(mesh, normal * radius + Vector3{0, y, 0}, normal);
            }
        }
    }
    const std::uint32_t stride = static_cast<std::uint32_t>(segments + 1);
    const std::uint32_t rowCount = static_cast<std::uint32_t>(mesh.vertexCount() / stride);
    for (std::uint32_t row = 0; row + 1 < rowCount; ++row) {
        for (std::uint32_t segment = 0; segment < static_cast<std::uint32_t>(segments); ++segment) {
            const std::uint32_t a = row * stride + segment;
            const std::uint32_t b = a + stride;
            mesh.indices.insert(mesh.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
    return mesh;
}

}  // namespace

MeshData BuildBoxMesh() {
    MeshData mesh;
    const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3 normal : normals) {
        // Two axes across the face, so its four corners are normal ± u ± v.
        const Vector3 u = normal.x != 0 ? Vector3{0, 1, 0} : Vector3{1, 0, 0};
        const Vector3 v{normal.y * u.z - normal.z * u.y, normal.z * u.x - normal.x * u.z,
                        normal.x * u.y - normal.y * u.x};
        const auto base = static_cast<std::uint32_t>(mesh.vertexCount());
        AddVertex(mesh, normal - u - v, normal);
        AddVertex(mesh, normal + u - v, normal);
        AddVertex(mesh, normal + u + v, normal);
        AddVertex(mesh, normal - u + v, normal);
        mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return mesh;
}

MeshData BuildSphereMesh(int rings, int segments) { return BuildRoundMesh(1, 0, rings, segments); }

MeshData BuildCapsuleMesh(float radius, float height, int rings, int segments) {
    // The height counts the caps; a capsule shorter than its two caps is a sphere.
    return BuildRoundMesh(radius, std::max(0.0f, height * 0.5f - radius), rings, segments);
}

MeshData BuildTriangleMesh(const TriangleMeshData& source) {
    MeshData mesh;
    const std::size_t vertexCount = source.vertices.size();
    for (std::size_t i = 0; i + 2 < source.indices.size(); i += 3) {
        const std::uint32_t a = source.indices[i], b = source.indices[i + 1], c = source.indices[i + 2];
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
        const Vector3 pa = source.vertices[a], pb = source.vertices[b], pc = source.vertices[c];
        const Vector3 e1 = pb - pa, e2 = pc - pa;
        Vector3 normal{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
        const float length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
        normal = length > 0 ? normal / length : Vector3{0, 1, 0};
        const auto base = static_cast<std::uint32_t>(mesh.vertexCount());
        AddVertex(mesh, pa, normal);
        AddVertex(mesh, pb, normal);
        AddVertex(mesh, pc, normal);
        mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2});
    }
    return mesh;
}

}  // namespace sf
