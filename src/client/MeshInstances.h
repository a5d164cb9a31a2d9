// The frame's drawing list, built on the CPU: every active, enabled
// MeshRenderer as one instance of its shape's unit mesh, culled to a view and
// packed in the instance buffer's layout, grouped into one batch per shape so
// each batch is one instanced draw. No OpenGL here.
//
// Instance layout (56 bytes, what the scene shaders read per instance):
//   12 floats  rows 0-2 of the model matrix (unit mesh to world)
//    4 bytes   colour, RGBA 0-255
//    uint32    look: the SurfacePattern in bits 0-7, kEmissiveBit, the dissolve
//              amount in bits 16-23 (0 whole, 255 gone)
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "client/Matrix4.h"
#include "client/ViewPlanes.h"
#include "platform/graphics/MeshRenderer.h"

namespace sf {

class Engine;
class Transform;

// A unit mesh the renderer keeps on the GPU. Boxes, wedges, cylinders and
// spheres have extents 1 and stretch to any size; a capsule's caps must stay
// round, so each height-to-diameter ratio (in twentieths) is its own mesh.
struct MeshShape {
    PrimitiveKind kind = PrimitiveKind::Box;
    int capsuleRatio = 0;  // height over diameter, in twentieths; capsules only

    bool operator==(const MeshShape&) const = default;
};

// Triangles as shared corners: the scene shaders take flat normals from each
// triangle's slope, so faces meeting at a corner can share it.
struct CornerMesh {
    std::vector<Vector3> positions;
    std::vector<std::uint32_t> indices;  // three per triangle
};

// The unit mesh of a shape: extents 1, or for a capsule diameter 1 and its ratio's height.
CornerMesh UnitMeshOf(MeshShape shape);

struct MeshInstance {
    Matrix4 bounds;  // the unit cube [-0.5, 0.5]^3 to the world: world transform, centre, size
    Matrix4 model;   // the shape's unit mesh to the world (the bounds but for capsules)
    MeshShape shape;
    Color color;
    SurfacePattern pattern = SurfacePattern::Plain;  // never Auto
    bool isEmissive = false;
    bool castsShadows = true;
    float dissolve = 0;  // 0 whole to 1 gone
    bool isMirrored = false;  // a negative scale turns the model inside out: its triangles wind the other way
};

struct PackedInstance {
    static constexpr std::uint32_t kEmissiveBit = 1u << 8;
    static constexpr int kDissolveShift = 16;

    float rows[12];
    std::uint8_t color[4];
    std::uint32_t look;
};
static_assert(sizeof(PackedInstance) == 56, "the shaders read 56 bytes per instance");

// The pattern "Auto" stands for on an object with this tag; Plain for any tag without one.
SurfacePattern PatternOfTag(std::string_view tag);
// The transform's full local-to-world matrix (exact under rotated, non-uniformly scaled parents).
Matrix4 WorldMatrixOf(const Transform& transform);
// Nothing for a renderer with a zero or non-finite size (it would draw nothing).
std::optional<MeshInstance> InstanceOf(const MeshRenderer& renderer);
PackedInstance Pack(const MeshInstance& instance);

// The active, enabled mesh renderers of the scene, replacing the list's contents.
void CollectInstances(const Engine& engine, std::vector<MeshInstance>& instances);

// Where a batch's instances sit in the packed array, and which pass draws them.
struct InstanceBatch {
    enum class Pass { Opaque, Transparent, Caster };
    Pass pass = Pass::Opaque;
    MeshShape shape;
    bool isMirrored = false;
    std::size_t first = 0;
    std::size_t count = 0;
};

// The packed instances of one frame. Reused from frame to frame so its memory stays.
class DrawList {
public:
    void Clear();
    // The instances in view and nearer than reach from the eye: the opaque ones
    // one batch per shape, then those with some transparency from far to near.
    void AddView(const std::vector<MeshInstance>& instances, const ViewPlanes& view, Vector3 eye,
                 float reach);
    // The shadow casters inside the sun's box, one batch per shape.
    void AddCasters(const std::vector<MeshInstance>& instances, const ViewPlanes& lightBox);

    const std::vector<PackedInstance>& packed() const { return packedInstances; }
    const std::vector<InstanceBatch>& batches() const { return instanceBatches; }
    // How many instances AddView kept.
    std::size_t viewCount() const { return viewInstances; }

private:
    void AddBatchedByShape(const std::vector<MeshInstance>& instances, InstanceBatch::Pass pass);

    std::vector<PackedInstance> packedInstances;
    std::vector<InstanceBatch> instanceBatches;
    std::vector<std::uint32_t> chosen;                         // indices of the instances being batched
    std::vector<std::size_t> slots;                            // the batch of each chosen instance
    std::vector<std::pair<float, std::uint32_t>> transparent;  // distance, index
    std::size_t viewInstances = 0;
};

}  // namespace sf
