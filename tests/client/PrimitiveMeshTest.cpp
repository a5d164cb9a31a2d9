// The primitive meshes the renderer, the colliders and the navigation bake share.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/graphics/PrimitiveMesh.h"

namespace sf::test {
namespace {

// Builds each primitive shape and checks the triangles themselves: the extents they reach, their
// winding and their normals. The wedge has a second test for the direction of its slope, which the
// extents alone cannot tell, and for the lookup of kinds by name.
TEST(PrimitiveMesh, EachShapeFillsItsSizeWithOutwardFlatTriangles) {
    struct Case {
        PrimitiveKind kind;
        Vector3 size;
        Vector3 half;  // the extents the mesh reaches
    };
    const Case cases[] = {
        {PrimitiveKind::Box, {2, 4, 6}, {1, 2, 3}},
        {PrimitiveKind::Wedge, {2, 1, 3}, {1, 0.5f, 1.5f}},
        {PrimitiveKind::Cylinder, {1, 2, 1}, {0.5f, 1, 0.5f}},
        {PrimitiveKind::Sphere, {1, 1, 1}, {0.5f, 0.5f, 0.5f}},
        {PrimitiveKind::Capsule, {1, 3, 1}, {0.5f, 1.5f, 0.5f}},
        {PrimitiveKind::Capsule, {1, 0.4f, 1}, {0.5f, 0.5f, 0.5f}},  // shorter than its caps: a sphere
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(std::string(NameOf(entry.kind)) + " " + std::to_string(entry.size.y));
        const PrimitiveGeometry mesh = BuildPrimitive(entry.kind, entry.size);
        ASSERT_FALSE(mesh.indices.empty());
        ASSERT_EQ(mesh.indices.size() % 3, 0u);
        ASSERT_EQ(mesh.normals.size(), mesh.positions.size());
        // Starts inside out, so the first position replaces both corners.
        Vector3 low{1e9f, 1e9f, 1e9f}, high{-1e9f, -1e9f, -1e9f};
        for (const Vector3& p : mesh.positions) {
            low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
        }
        EXPECT_NEAR(high.x, entry.half.x, 1e-3f);
        EXPECT_NEAR(high.y, entry.half.y, 1e-3f);
        EXPECT_NEAR(low.y, -entry.half.y, 1e-3f);
        EXPECT_NEAR(high.z, entry.half.z, 1e-3f);
        for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
            const Vector3 a = mesh.positions[mesh.indices[i]], b = mesh.positions[mesh.indices[i + 1]],
                          c = mesh.positions[mesh.indices[i + 2]];
            // The winding decides which way this points. A triangle without area gives zero and
            // fails the strict comparison below as well.
            const Vector3 face = Cross(b - a, c - a);
            // Outward: away from a point inside (the origin is on a wedge's slope).
            const Vector3 inside = entry.kind == PrimitiveKind::Wedge
                                       ? Vector3{0, -entry.half.y / 3, entry.half.z / 3}
                                       : Vector3::Zero();
            // Compares the face with the direction from the inner point to the triangle's
            // centroid. For the 2 x 1 x 3 wedge that point is 0, -0.17, 0.5, below the slope,
            // which is at y 0.17 there.
            ASSERT_GT(Dot(face, (a + b + c) / 3 - inside), 0) << "triangle " << i / 3 << " faces inward";
            EXPECT_NEAR(Dot(face.Normalized(), mesh.normals[mesh.indices[i]]), 1, 1e-4f) << "flat normal";
        }
    }
}

TEST(PrimitiveMesh, AWedgeRisesAlongZToItsFullHeightAtTheBack) {
    const PrimitiveGeometry wedge = BuildPrimitive(PrimitiveKind::Wedge, {2, 1, 4});
    for (const Vector3& p : wedge.positions) {
        // The wedge is 1 high and centred, so its top is at 0.5 and only top edge corners pass;
        // the back of its length of 4 is at z = 2.
        if (p.y > 0.49f) {
            EXPECT_NEAR(p.z, 2, 1e-4f) << "the top edge is at the back";
        }
    }
    EXPECT_EQ(PrimitiveKindNamed("wedge"), PrimitiveKind::Wedge);
    // An unknown name gives no kind, not a default shape.
    EXPECT_EQ(PrimitiveKindNamed("cone"), std::nullopt);
}

}  // namespace
}  // namespace sf::test
