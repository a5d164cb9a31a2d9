// The triangles of the primitive meshes that the game is built from, shared by
// the renderer, the colliders that need a triangle shape and the navigation
// bake, so all three agree on the same solid. Flat-shaded: each face has its own
// vertices and normal. Sizes are full extents, centred on the origin; a wedge
// is a ramp rising along +z from its front bottom edge to its full height at the
// back (a box cut along the diagonal of its x faces).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/Math.h"

namespace sf {

enum class PrimitiveKind { Box, Wedge, Cylinder, Capsule, Sphere };

// "box", "wedge", "cylinder", "capsule", "sphere"; nothing for any other name.
std::optional<PrimitiveKind> PrimitiveKindNamed(std::string_view name);
std::string_view NameOf(PrimitiveKind kind);

struct PrimitiveGeometry {
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;  // one per position
    // Three per triangle (a, b, c), ordered so that Cross(b - a, c - a) points outward.
    std::vector<std::uint32_t> indices;
};

// Cylinders and capsules stand along y; a capsule's height includes its caps
// (x is the diameter, the radius is the smaller of x/2 and z/2). Round shapes use
// the given number of segments around (at least 6).
PrimitiveGeometry BuildPrimitive(PrimitiveKind kind, Vector3 size, int segments = 16);

}  // namespace sf
