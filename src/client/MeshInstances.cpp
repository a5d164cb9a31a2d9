/*
 * Builds the lists of instances to draw. CollectInstances turns each enabled MeshRenderer of
 * usable size into a MeshInstance in world space; a DrawList then culls those, packs the survivors
 * into one array and records each batch as a range of that array. AddView and AddCasters append to
 * what is there, so Clear has to come first in a new frame. Both use the same scratch lists, whose
 * contents mean something only within one call and refer to instances by their index in the
 * caller's vector.
 */
#include "client/MeshInstances.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "platform/engine/Engine.h"
#include "platform/graphics/Light.h"

namespace sf {
namespace {

constexpr int kCapsuleRatioSteps = 20;         // twentieths of the diameter
constexpr int kLongestCapsuleRatio = 20 * 20;  // twenty diameters tall

// Negative extents pass, since InstanceOf takes their absolute value. Refusing tiny ones also
// keeps the capsule's height from being divided by a zero diameter.
bool IsUsableSize(Vector3 size) {
    for (const float extent : {size.x, size.y, size.z}) {
        if (!std::isfinite(extent) || std::abs(extent) < 1e-6f) return false;
    }
    return true;
}

// Clamping before rounding makes a channel above 1 saturate instead of wrapping around: 1.5 gives
// 255, and 0.5 gives 128.
std::uint8_t ColorByte(float channel) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

Vector3 ColumnOf(const Matrix4& m, int column) { return {m.at(0, column), m.at(1, column), m.at(2, column)}; }

// Half the sum of the three edge lengths is never less than the distance from centre to corner,
// even when parent scales have sheared the box. A cube of edge 2 gives 3, while its corners are
// 1.73 away.
float RadiusOf(const Matrix4& box) {
    return 0.5f *
           (ColumnOf(box, 0).Magnitude() + ColumnOf(box, 1).Magnitude() + ColumnOf(box, 2).Magnitude());
}

Vector3 CenterOf(const Matrix4& box) { return ColumnOf(box, 3); }

// The pass is not compared: AddBatchedByShape searches only the batches it opened itself, and
// AddView checks the pass before asking.
bool IsInBatch(const InstanceBatch& batch, const MeshInstance& instance) {
    return batch.shape == instance.shape && batch.isMirrored == instance.isMirrored;
}

}  // namespace

CornerMesh UnitMeshOf(MeshShape shape) {
    // A capsuleRatio of 40 gives 2, a mesh 1 across and 2 high. The floor of 1 below covers a
    // capsule whose ratio was left at 0.
    const float ratio = static_cast<float>(shape.capsuleRatio) / kCapsuleRatioSteps;
    const PrimitiveGeometry geometry =
        shape.kind == PrimitiveKind::Capsule
            ? BuildPrimitive(PrimitiveKind::Capsule, {1, std::max(ratio, 1.0f), 1})
            : BuildPrimitive(shape.kind, Vector3::One());
    CornerMesh mesh;
    // Corners are equal only when built from the same arithmetic, so exact comparison merges them.
    std::map<std::array<float, 3>, std::uint32_t> corners;
    // Corners are numbered by first use: try_emplace offers the next free number but keeps the old
    // one for a known position. The indices stay in their order, so each triangle keeps its
    // winding.
    for (const std::uint32_t index : geometry.indices) {
        const Vector3 p = geometry.positions[index];
        const auto [found, isNew] =
            corners.try_emplace({p.x, p.y, p.z}, static_cast<std::uint32_t>(mesh.positions.size()));
        if (isNew) mesh.positions.push_back(p);
        mesh.indices.push_back(found->second);
    }
    return mesh;
}

SurfacePattern PatternOfTag(std::string_view tag) {
    if (tag == "Wood") return SurfacePattern::Planks;
    if (tag == "Brick") return SurfacePattern::Bricks;
    if (tag == "Metal") return SurfacePattern::Plates;
    if (tag == "Sand" || tag == "Ground") return SurfacePattern::Grain;
    return SurfacePattern::Plain;
}

Matrix4 WorldMatrixOf(const Transform& transform) {
    Matrix4 world = Matrix4::TranslationRotationScale(transform.localPosition(), transform.localRotation(),
                                                      transform.localScale());
    // Each parent multiplies from the left, so a point goes through its own transform first and
    // the root's last.
    for (const Transform* parent = transform.parent(); parent; parent = parent->parent()) {
        world = Matrix4::TranslationRotationScale(parent->localPosition(), parent->localRotation(),
                                                  parent->localScale()) *
                world;
    }
    return world;
}

std::optional<MeshInstance> InstanceOf(const MeshRenderer& renderer) {
    if (!IsUsableSize(renderer.size)) return std::nullopt;
    const Vector3 size{std::abs(renderer.size.x), std::abs(renderer.size.y), std::abs(renderer.size.z)};
    MeshInstance instance;
    const Matrix4 world = WorldMatrixOf(renderer.transform());
    instance.bounds =
        world * Matrix4::TranslationRotationScale(renderer.center, Quaternion::Identity(), size);
    instance.shape.kind = renderer.mesh;
    instance.model = instance.bounds;
    if (renderer.mesh == PrimitiveKind::Capsule) {
        const float diameter = std::min(size.x, size.z);
        // A capsule 1 across and 1.83 high gives 36.6, rounded to 37 steps or a ratio of 1.85; the
        // model's y scale of 1.83 / 1.85 restores the height. One lower than its diameter is
        // clamped to 20 steps and squashed by that same y scale.
        instance.shape.capsuleRatio =
            std::clamp(static_cast<int>(std::lround(size.y / diameter * kCapsuleRatioSteps)),
                       kCapsuleRatioSteps, kLongestCapsuleRatio);
        const float ratio = static_cast<float>(instance.shape.capsuleRatio) / kCapsuleRatioSteps;
        // Round across, and stretched along y by at most half a step so the height is exact.
        instance.model = world * Matrix4::TranslationRotationScale(renderer.center, Quaternion::Identity(),
                                                                   {diameter, size.y / ratio, diameter});
    }
    const Material& material = renderer.material;
    instance.color = material.color;
    instance.pattern = material.pattern == SurfacePattern::Auto ? PatternOfTag(renderer.gameObject().tag())
                                                                : material.pattern;
    instance.isEmissive = material.isEmissive;
    // A lamp's glow follows its light (on the bulb or the lamp above it), so a
    // flicker shows on the bulb as on what it lights.
    if (material.isEmissive) {
        if (const Light* light = renderer.gameObject().GetComponentInParent<Light>();
            light && light->enabled()) {
            // Alpha is left alone, so a dimmed lamp does not move between the opaque and the
            // transparent pass.
            const float glow = Light::GlowOf(light->intensity);
            instance.color.r *= glow;
            instance.color.g *= glow;
            instance.color.b *= glow;
        }
    }
    // A clamp alone would let NaN through to the rounding in Pack, so any non-finite value counts
    // as whole.
    instance.dissolve = std::isfinite(renderer.dissolve) ? std::clamp(renderer.dissolve, 0.0f, 1.0f) : 0.0f;
    // What has dissolved away throws no shadow.
    instance.castsShadows = renderer.castsShadows && instance.dissolve < 1;
    // The sign of this triple product is that of the determinant: one negative scale flips it, two
    // cancel out. Taking it from the finished matrix counts the parents' scales as well.
    instance.isMirrored =
        Dot(Cross(ColumnOf(instance.model, 0), ColumnOf(instance.model, 1)), ColumnOf(instance.model, 2)) < 0;
    return instance;
}

PackedInstance Pack(const MeshInstance& instance) {
    PackedInstance packed;
    // Row 3 is left out because it is 0, 0, 0, 1 for any product of translations, rotations and
    // scales. The rows go out one after another, although Matrix4 stores columns.
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column)
            packed.rows[row * 4 + column] = instance.model.at(row, column);
    }
    packed.color[0] = ColorByte(instance.color.r);
    packed.color[1] = ColorByte(instance.color.g);
    packed.color[2] = ColorByte(instance.color.b);
    packed.color[3] = ColorByte(instance.color.a);
    // The fields must not overlap: a dissolve of 0.5 rounds to 128 and lands in bits 16-23 as
    // 0x800000, clear of the pattern and the emissive bit.
    packed.look =
        static_cast<std::uint32_t>(instance.pattern) |
        (instance.isEmissive ? PackedInstance::kEmissiveBit : 0u) |
        (static_cast<std::uint32_t>(std::lround(instance.dissolve * 255)) << PackedInstance::kDissolveShift);
    return packed;
}

void CollectInstances(const Engine& engine, std::vector<MeshInstance>& instances) {
    instances.clear();
    for (const MeshRenderer* renderer : engine.FindObjectsOfType<MeshRenderer>()) {
        if (!renderer->enabled()) continue;
        if (std::optional<MeshInstance> instance = InstanceOf(*renderer)) instances.push_back(*instance);
    }
}

void DrawList::Clear() {
    packedInstances.clear();
    instanceBatches.clear();
    viewInstances = 0;
}

void DrawList::AddBatchedByShape(const std::vector<MeshInstance>& instances, InstanceBatch::Pass pass) {
    // A counting sort by shape: a frame holds a handful of shapes and thousands of instances.
    const std::size_t firstBatch = instanceBatches.size();
    // The first pass finds or opens a batch for each chosen instance and counts it. The search
    // starts at firstBatch, so batches of earlier calls, whose ranges are already fixed, are never
    // extended.
    slots.clear();
    for (const std::uint32_t index : chosen) {
        const MeshInstance& instance = instances[index];
        std::size_t slot = firstBatch;
        while (slot < instanceBatches.size() && !IsInBatch(instanceBatches[slot], instance)) ++slot;
        if (slot == instanceBatches.size())
            instanceBatches.push_back({pass, instance.shape, instance.isMirrored, 0, 0});
        ++instanceBatches[slot].count;
        slots.push_back(slot);
    }
    // Counts become ranges: with 10 instances already packed, counts of 3 and 2 give first 10 and
    // 13, and a new size of 15. Each count is then zeroed to serve as the write position below,
    // where it climbs back to its old value.
    std::size_t next = packedInstances.size();
    for (std::size_t slot = firstBatch; slot < instanceBatches.size(); ++slot) {
        instanceBatches[slot].first = next;
        next += instanceBatches[slot].count;
        instanceBatches[slot].count = 0;
    }
    packedInstances.resize(next);
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        InstanceBatch& batch = instanceBatches[slots[i]];
        packedInstances[batch.first + batch.count++] = Pack(instances[chosen[i]]);
    }
}

void DrawList::AddView(const std::vector<MeshInstance>& instances, const ViewPlanes& view, Vector3 eye,
                       float reach) {
    chosen.clear();
    transparent.clear();
    for (std::size_t i = 0; i < instances.size(); ++i) {
        const MeshInstance& instance = instances[i];
        if (!view.ContainsBox(instance.bounds)) continue;
        const float distance = Distance(CenterOf(instance.bounds), eye);
        // Measured to the nearest point the box could have, so a large object stays while its
        // centre is out of reach but its edge may not be.
        if (distance - RadiusOf(instance.bounds) > reach) continue;
        if (instance.color.a < 1) {
            transparent.emplace_back(distance, static_cast<std::uint32_t>(i));
        } else {
            chosen.push_back(static_cast<std::uint32_t>(i));
        }
    }
    viewInstances += chosen.size() + transparent.size();
    AddBatchedByShape(instances, InstanceBatch::Pass::Opaque);
    // Blended surfaces draw far to near; a run of one shape still goes in one draw.
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    // Only the last batch may grow, because a batch is one contiguous range and the order must
    // hold: box, box, sphere, box makes three batches.
    for (const auto& [distance, index] : transparent) {
        const MeshInstance& instance = instances[index];
        if (instanceBatches.empty() || instanceBatches.back().pass != InstanceBatch::Pass::Transparent ||
            !IsInBatch(instanceBatches.back(), instance)) {
            instanceBatches.push_back({InstanceBatch::Pass::Transparent, instance.shape, instance.isMirrored,
                                       packedInstances.size(), 0});
        }
        packedInstances.push_back(Pack(instance));
        ++instanceBatches.back().count;
    }
}

// Neither alpha nor distance from the eye plays a part here, so a caster outside the view can
// still throw its shadow into it.
void DrawList::AddCasters(const std::vector<MeshInstance>& instances, const ViewPlanes& lightBox) {
    chosen.clear();
    for (std::size_t i = 0; i < instances.size(); ++i) {
        const MeshInstance& instance = instances[i];
        if (instance.castsShadows && lightBox.ContainsBox(instance.bounds)) {
            chosen.push_back(static_cast<std::uint32_t>(i));
        }
    }
    AddBatchedByShape(instances, InstanceBatch::Pass::Caster);
}

}  // namespace sf
