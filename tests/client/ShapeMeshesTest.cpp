// The meshes the collider shapes are drawn with.
#include <gtest/gtest.h>

#include <cmath>

#include "client/ShapeMeshes.h"

namespace sf::test {
namespace {

// The limits start inside out, low at 1e9 and high at -1e9, so the first vertex replaces both. A
// mesh with no vertices would keep them that way.
struct Bounds {
    Vector3 low{1e9f, 1e9f, 1e9f};
    Vector3 high{-1e9f, -1e9f, -1e9f};
};

// Checks the mesh while measuring it. Each vertex is six floats, position in v[0..2] and normal in
// v[3..5], hence the stride of 6. A failed EXPECT is recorded but does not stop the walk, so the
// bounds still come back.
Bounds BoundsOf(const MeshData& mesh) {
    Bounds bounds;
    for (std::size_t i = 0; i < mesh.vertexCount(); ++i) {
        const float* v = &mesh.vertices[i * 6];
        bounds.low = {std::min(bounds.low.x, v[0]), std::min(bounds.low.y, v[1]),
                      std::min(bounds.low.z, v[2])};
        bounds.high = {std::max(bounds.high.x, v[0]), std::max(bounds.high.y, v[1]),
                       std::max(bounds.high.z, v[2])};
        EXPECT_NEAR(std::sqrt(v[3] * v[3] + v[4] * v[4] + v[5] * v[5]), 1.0f, 1e-4f)
            << "normals are unit length";
    }
    for (const std::uint32_t index : mesh.indices) EXPECT_LT(index, mesh.vertexCount());
    EXPECT_EQ(mesh.indices.size() % 3, 0u);
    return bounds;
}

TEST(ShapeMeshes, ShapesFillTheirColliderBounds) {
    struct Case {
        const char* name;
        MeshData mesh;
        Vector3 half;
    };
    // The capsule takes a radius and a full height: 0.5 and 2.0 give a half height of 1.0. A
    // height of 0.4 is less than the two caps' 2 * 0.5, so the shape is expected to be a sphere of
    // radius 0.5.
    const Case cases[] = {
        {"box", BuildBoxMesh(), {1, 1, 1}},
        {"sphere", BuildSphereMesh(), {1, 1, 1}},
        {"capsule", BuildCapsuleMesh(0.5f, 2.0f), {0.5f, 1.0f, 0.5f}},
        {"capsule shorter than its caps", BuildCapsuleMesh(0.5f, 0.4f), {0.5f, 0.5f, 0.5f}},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        ASSERT_FALSE(entry.mesh.indices.empty());
        const Bounds bounds = BoundsOf(entry.mesh);
        EXPECT_NEAR(bounds.high.y, entry.half.y, 1e-4f);
        EXPECT_NEAR(bounds.low.y, -entry.half.y, 1e-4f);
        EXPECT_NEAR(bounds.high.x, entry.half.x, 1e-2f);
    }
}

TEST(ShapeMeshes, ATriangleMeshLeavesOutTrianglesWithBadIndices) {
    TriangleMeshData source;
    source.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    source.indices = {0, 2, 1, 0, 1, 7, 2, 1};  // one good triangle, one out of range, a stray pair
    const MeshData mesh = BuildTriangleMesh(source);
    // Index 7 is past the three vertices, so 0, 1, 7 goes, and 2, 1 is no full triangle; of eight
    // indices three remain. The ASSERT also guards the read of vertices[4] below.
    ASSERT_EQ(mesh.indices.size(), 3u);
    // Element 4 is the y of the first vertex's normal. Taking its absolute value accepts either
    // facing.
    EXPECT_NEAR(std::abs(mesh.vertices[4]), 1.0f, 1e-5f) << "a flat triangle's normal points along y";
}

}  // namespace
}  // namespace sf::test
