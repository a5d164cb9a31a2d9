#include "platform/graphics/PrimitiveMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace sf {
namespace {

constexpr float kPi = 3.14159265358979f;

// Every primitive is convex, so each triangle is turned to face away from a
// point inside it (the origin, but for the wedge whose slope passes through the
// origin) and gets its own flat normal.
class TriangleList {
public:
    TriangleList(PrimitiveGeometry& geometry, Vector3 inside) : geometry(geometry), inside(inside) {}

    void Add(Vector3 a, Vector3 b, Vector3 c) {
        Vector3 normal = Cross(b - a, c - a);
        if (Dot(normal, normal) < 1e-12f) return;  // degenerate (a pole or a flat size)
        const Vector3 centroid = (a + b + c) / 3;
        if (Dot(normal, centroid - inside) < 0) {
            std::swap(b, c);
            normal = -normal;
        }
        normal = normal.Normalized();
        const auto first = static_cast<std::uint32_t>(geometry.positions.size());
        for (const Vector3& p : {a, b, c}) {
            geometry.positions.push_back(p);
            geometry.normals.push_back(normal);
        }
        geometry.indices.insert(geometry.indices.end(), {first, first + 1, first + 2});
    }

    void AddQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
        Add(a, b, c);
        Add(a, c, d);
    }

private:
    PrimitiveGeometry& geometry;
    Vector3 inside;
};

void BuildBox(TriangleList& out, Vector3 h) {
    const auto corner = [&](int i) {
        return Vector3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
    };
    const std::array<std::array<int, 4>, 6> faces{{
        {0, 2, 6, 4}, {1, 3, 7, 5},  // -x, +x
        {0, 1, 5, 4}, {2, 3, 7, 6},  // -y, +y
        {0, 1, 3, 2}, {4, 5, 7, 6},  // -z, +z
    }};
    for (const auto& f : faces) out.AddQuad(corner(f[0]), corner(f[1]), corner(f[2]), corner(f[3]));
}

void BuildWedge(TriangleList& out, Vector3 h) {
    const Vector3 frontLeft{-h.x, -h.y, -h.z}, frontRight{h.x, -h.y, -h.z};
    const Vector3 backLeft{-h.x, -h.y, h.z}, backRight{h.x, -h.y, h.z};
    const Vector3 topLeft{-h.x, h.y, h.z}, topRight{h.x, h.y, h.z};
    out.AddQuad(frontLeft, frontRight, backRight, backLeft);  // bottom
    out.AddQuad(backLeft, backRight, topRight, topLeft);      // back
    out.AddQuad(frontLeft, frontRight, topRight, topLeft);    // slope
    out.Add(frontLeft, backLeft, topLeft);                    // sides
    out.Add(frontRight, backRight, topRight);
}

// A point on a surface of revolution about y: ring angle a, height y, radius r.
Vector3 OnRing(float a, float y, float rx, float rz) { return {std::cos(a) * rx, y, std::sin(a) * rz}; }

void BuildCylinder(TriangleList& out, Vector3 h, int segments) {
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2 * kPi * i / segments, a1 = 2 * kPi * (i + 1) / segments;
        const Vector3 b0 = OnRing(a0, -h.y, h.x, h.z), b1 = OnRing(a1, -h.y, h.x, h.z);
        const Vector3 t0 = OnRing(a0, h.y, h.x, h.z), t1 = OnRing(a1, h.y, h.x, h.z);
        out.AddQuad(b0, b1, t1, t0);
        out.Add({0, h.y, 0}, t0, t1);
        out.Add({0, -h.y, 0}, b0, b1);
    }
}

// A sphere, or a capsule when straight > 0: rows of rings from the top pole to
// the bottom one; the equator is taken twice, moved up and down by straight, so
// the band between the two copies is the capsule's straight side.
void BuildRounded(TriangleList& out, float radius, float straight, Vector3 scale, int segments) {
    const int half = std::max(2, segments / 4);
    std::vector<std::pair<float, float>> rows;  // polar angle from the top, vertical shift
    for (int ring = 0; ring <= half; ++ring) rows.emplace_back(kPi / 2 * ring / half, straight);
    for (int ring = half; ring <= 2 * half; ++ring) rows.emplace_back(kPi / 2 * ring / half, -straight);
    const auto point = [&](std::size_t row, int i) {
        const auto [polar, shift] = rows[row];
        const float a = 2 * kPi * i / segments;
        const float y = std::cos(polar) * radius + shift;
        const float r = std::sin(polar) * radius;
        return Vector3{std::cos(a) * r * scale.x, y * scale.y, std::sin(a) * r * scale.z};
    };
    for (std::size_t row = 0; row + 1 < rows.size(); ++row) {
        for (int i = 0; i < segments; ++i) {
            out.AddQuad(point(row, i), point(row, i + 1), point(row + 1, i + 1), point(row + 1, i));
        }
    }
}

}  // namespace

std::optional<PrimitiveKind> PrimitiveKindNamed(std::string_view name) {
    if (name == "box") return PrimitiveKind::Box;
    if (name == "wedge") return PrimitiveKind::Wedge;
    if (name == "cylinder") return PrimitiveKind::Cylinder;
    if (name == "capsule") return PrimitiveKind::Capsule;
    if (name == "sphere") return PrimitiveKind::Sphere;
    return std::nullopt;
}

std::string_view NameOf(PrimitiveKind kind) {
    switch (kind) {
        case PrimitiveKind::Box: return "box";
        case PrimitiveKind::Wedge: return "wedge";
        case PrimitiveKind::Cylinder: return "cylinder";
        case PrimitiveKind::Capsule: return "capsule";
        case PrimitiveKind::Sphere: return "sphere";
    }
    return "box";
}

PrimitiveGeometry BuildPrimitive(PrimitiveKind kind, Vector3 size, int segments) {
    PrimitiveGeometry geometry;
    segments = std::max(6, segments);
    const Vector3 half = size * 0.5f;
    // The wedge's middle of mass: a third of the way from its bottom and from its back.
    TriangleList out(geometry,
                     kind == PrimitiveKind::Wedge ? Vector3{0, -half.y / 3, half.z / 3} : Vector3::Zero());
    switch (kind) {
        case PrimitiveKind::Box: BuildBox(out, half); break;
        case PrimitiveKind::Wedge: BuildWedge(out, half); break;
        case PrimitiveKind::Cylinder: BuildCylinder(out, half, segments); break;
        case PrimitiveKind::Sphere: BuildRounded(out, 0.5f, 0, size, segments); break;
        case PrimitiveKind::Capsule: {
            const float radius = std::min(half.x, half.z);
            const float straight = std::max(0.0f, half.y - radius);
            BuildRounded(out, radius, straight, {1, 1, 1}, segments);
            break;
        }
    }
    return geometry;
}

}  // namespace sf
