// The CPU side of mesh drawing: which renderers become instances and with
// what matrices, culling against a view, and how instances are packed and batched.
#include <gtest/gtest.h>

#include <cmath>

#include "client/MeshInstances.h"
#include "client/ViewPlanes.h"
#include "platform/engine/Engine.h"

namespace sf::test {
namespace {

// A camera at the origin looking along +z, 90 degrees wide, seeing from 0.5 to 100.
ViewPlanes ForwardView() {
    // At 90 degrees and an aspect of 1 the view is as wide and high on each side as it is deep: a
    // point at depth z is inside while |x| and |y| are at most z. The expected results in the
    // tests below rest on that, as at z 10 the left edge is at x -10.
    const Matrix4 view = Matrix4::View(Vector3::Zero(), Quaternion::Identity());
    return ViewPlanes::Of(Matrix4::Perspective(90, 1, 0.5f, 100) * view);
}

// Sizes are full extents, not halves: size 2 at z 100.5 spans 99.5 to 101.5. Columns 0 to 2 of the
// matrix are the box's turned and scaled edges, column 3 its middle.
Matrix4 BoxAt(Vector3 at, Vector3 size, Quaternion rotation = Quaternion::Identity()) {
    return Matrix4::TranslationRotationScale(at, rotation, size);
}

// A failure is reported at the lines in here, not at the caller's, so the text in what is the only
// clue to which check failed.
void ExpectNear(Vector3 actual, Vector3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// Takes the upper three rows of a column. For columns 0 to 2 the length is the extent along that
// axis and the direction is where the axis points; column 3 is the position.
Vector3 Column(const Matrix4& m, int column) { return {m.at(0, column), m.at(1, column), m.at(2, column)}; }

TEST(ViewPlanes, BoxesAreKeptUnlessWhollyOutsideOnePlane) {
    const ViewPlanes view = ForwardView();
    struct Case {
        const char* name;
        Matrix4 box;
        bool isKept;
    };
    // The near misses matter most. The box at x -10.4 reaches x -9.9 at z 10.5, just inside the
    // edge. The wall turned by -45 degrees has its middle outside, but its right end comes to
    // about (-31.7, 0, 48.3), where |x| is less than z. The wall turned by 90 degrees runs along z
    // from -15 to 55 at x -60 and ends before the edge, which gets there at z 60. The box around
    // the eye has its middle in front of no near plane, yet reaches z 2.
    const Case cases[] = {
        {"straight ahead", BoxAt({0, 0, 10}, {1, 1, 1}), true},
        {"behind the eye", BoxAt({0, 0, -10}, {1, 1, 1}), false},
        {"beyond the far plane", BoxAt({0, 0, 102}, {2, 2, 2}), false},
        {"across the far plane", BoxAt({0, 0, 100.5f}, {2, 2, 2}), true},
        {"left of the view", BoxAt({-20, 0, 10}, {1, 1, 1}), false},
        {"touching the left edge", BoxAt({-10.4f, 0, 10}, {1, 1, 1}), true},
        {"above the view", BoxAt({0, 30, 10}, {1, 1, 1}), false},
        {"around the eye", BoxAt({0, 0, 0}, {4, 4, 4}), true},
        // Its middle is far to the left, but it is long and turned to reach across the view.
        {"a long wall turned into view", BoxAt({-60, 0, 20}, {80, 1, 1}, Quaternion::Euler({0, -45, 0})),
         true},
        {"a wall along the left edge", BoxAt({-60, 0, 20}, {70, 1, 1}, Quaternion::Euler({0, 90, 0})), false},
    };
    for (const Case& entry : cases) EXPECT_EQ(view.ContainsBox(entry.box), entry.isKept) << entry.name;
}

// The parent is turned and scaled and the child is scaled unevenly, so a wrong order of transforms
// shows up in the numbers. The child stands at (10, 2, 0); its centre offset of 1 along z is
// doubled and turned onto +x, which puts the middle at (12, 2, 0).
TEST(MeshInstances, AnInstanceTakesTheWorldTransformWithScaleThenCentreThenSize) {
    Engine engine;
    GameObject& parent = engine.CreateGameObject("Parent");
    parent.transform().SetLocalPosition({10, 0, 0});
    parent.transform().SetLocalRotation(Quaternion::Euler({0, 90, 0}));
    parent.transform().SetLocalScale({2, 2, 2});
    GameObject& child = engine.CreateGameObject("Child");
    child.transform().SetParent(&parent.transform(), false);
    child.transform().SetLocalPosition({0, 1, 0});
    child.transform().SetLocalScale({1, 3, 1});
    MeshRenderer& mesh = *child.AddComponent<MeshRenderer>();
    mesh.size = {1, 2, 4};
    mesh.center = {0, 0, 1};

    const std::optional<MeshInstance> instance = InstanceOf(mesh);
    ASSERT_TRUE(instance);
    // The centre is in the child's local units: scaled and turned like any local point.
    ExpectNear(Column(instance->bounds, 3), child.transform().TransformPoint(mesh.center), "middle");
    // Each length is the size times the child's scale times the parent's: 2, 12 and 8 for x, y and
    // z.
    EXPECT_NEAR(Column(instance->bounds, 0).Magnitude(), 1 * 2, 1e-4f);
    EXPECT_NEAR(Column(instance->bounds, 1).Magnitude(), 2 * 2 * 3, 1e-4f);
    EXPECT_NEAR(Column(instance->bounds, 2).Magnitude(), 4 * 2, 1e-4f);
    ExpectNear(Column(instance->bounds, 2).Normalized(), child.transform().forward(),
               "the size's z follows forward");
    ExpectNear(Column(instance->model, 3), Column(instance->bounds, 3), "a box's mesh is its bounds");
    EXPECT_FALSE(instance->isMirrored);
    // One negative axis flips the handedness of the whole transform, and with it the winding of
    // the triangles.
    child.transform().SetLocalScale({1, 3, -1});
    EXPECT_TRUE(InstanceOf(mesh)->isMirrored) << "a negative scale turns the triangles inside out";
    // The scale is made positive again first, so that in the next check only the negative size
    // could cause mirroring.
    child.transform().SetLocalScale({1, 3, 1});
    mesh.size = {-1, 2, 4};
    EXPECT_FALSE(InstanceOf(mesh)->isMirrored) << "sizes are extents: their sign does not mirror";
}

TEST(MeshInstances, ACapsuleKeepsRoundCapsAndItsHeight) {
    Engine engine;
    MeshRenderer& mesh = *engine.CreateGameObject("Body").AddComponent<MeshRenderer>();
    mesh.mesh = PrimitiveKind::Capsule;
    // The depth of 1.0 is larger than the width of 0.8, so the checks below can tell that the
    // smaller of the two sets the diameter.
    mesh.size = {0.8f, 1.83f, 1.0f};
    const std::optional<MeshInstance> instance = InstanceOf(mesh);
    ASSERT_TRUE(instance);
    // 1.83 / 0.8 is 2.2875 diameters, or 45.75 twentieths, which rounds to 46. Rounding lets
    // capsules of nearly equal proportions share one unit mesh; the y scale in the model matrix
    // then makes up the difference.
    EXPECT_EQ(instance->shape.capsuleRatio, 46) << "1.83 m over 0.8 m is 2.3 diameters, in twentieths";
    // Round across (the smaller width), stretched along y to the exact height.
    EXPECT_NEAR(Column(instance->model, 0).Magnitude(), 0.8f, 1e-4f);
    EXPECT_NEAR(Column(instance->model, 2).Magnitude(), 0.8f, 1e-4f);
    const CornerMesh unit = UnitMeshOf(instance->shape);
    float top = -1e9f;
    // The highest corner is half the unit mesh's height, so twice that times the length of the
    // model's y column is the height as drawn.
    for (const Vector3& p : unit.positions) top = std::max(top, p.y);
    EXPECT_NEAR(top * 2 * Column(instance->model, 1).Magnitude(), 1.83f, 1e-3f);

    // 0.2 / 1 would be 4 twentieths; the ratio stops at 20, a height of one diameter.
    mesh.size = {1, 0.2f, 1};
    EXPECT_EQ(InstanceOf(mesh)->shape.capsuleRatio, 20) << "shorter than its caps, a capsule is a sphere";
}

// A box has 8 corners and 12 triangles, hence 36 indices. A wedge has 6 corners and 8 triangles,
// two for its ends and two for each of its three rectangular sides, hence 24.
TEST(MeshInstances, UnitMeshesShareTheirCorners) {
    const CornerMesh box = UnitMeshOf({PrimitiveKind::Box, 0});
    EXPECT_EQ(box.positions.size(), 8u);
    EXPECT_EQ(box.indices.size(), 36u);
    const CornerMesh wedge = UnitMeshOf({PrimitiveKind::Wedge, 0});
    EXPECT_EQ(wedge.positions.size(), 6u);
    EXPECT_EQ(wedge.indices.size(), 24u);
    for (const MeshShape shape : {MeshShape{PrimitiveKind::Cylinder, 0}, MeshShape{PrimitiveKind::Sphere, 0},
                                  MeshShape{PrimitiveKind::Capsule, 40}}) {
        const CornerMesh mesh = UnitMeshOf(shape);
        // A ratio of 40 twentieths is a height of 2 diameters, so the capsule is built 2 high to
        // match the unit mesh it is compared with.
        const PrimitiveGeometry flat =
            BuildPrimitive(shape.kind, {1, shape.kind == PrimitiveKind::Capsule ? 2.0f : 1, 1});
        // Equal index counts mean that sharing corners has dropped no triangle, while the next
        // check wants fewer than a third of the flat mesh's positions.
        EXPECT_EQ(mesh.indices.size(), flat.indices.size()) << NameOf(shape.kind);
        EXPECT_LT(mesh.positions.size() * 3, flat.positions.size()) << NameOf(shape.kind);
        for (const std::uint32_t index : mesh.indices) ASSERT_LT(index, mesh.positions.size());
    }
}

TEST(MeshInstances, PatternsComeFromTheTagOnlyWhenAuto) {
    Engine engine;
    struct Case {
        const char* tag;
        SurfacePattern asked;
        SurfacePattern drawn;
    };
    // Wood with Plain asked for has to stay Plain: Plain is a choice of its own, and only Auto
    // lets the tag decide.
    const Case cases[] = {
        {"Wood", SurfacePattern::Auto, SurfacePattern::Planks},
        {"Brick", SurfacePattern::Auto, SurfacePattern::Bricks},
        {"Metal", SurfacePattern::Auto, SurfacePattern::Plates},
        {"Sand", SurfacePattern::Auto, SurfacePattern::Grain},
        {"Ground", SurfacePattern::Auto, SurfacePattern::Grain},
        {"Glass", SurfacePattern::Auto, SurfacePattern::Plain},
        {"Player", SurfacePattern::Auto, SurfacePattern::Plain},
        {"Wood", SurfacePattern::Plain, SurfacePattern::Plain},
        {"Metal", SurfacePattern::Stripes, SurfacePattern::Stripes},
    };
    for (const Case& entry : cases) {
        GameObject& object = engine.CreateGameObject("Solid");
        object.SetTag(entry.tag);
        MeshRenderer& mesh = *object.AddComponent<MeshRenderer>();
        mesh.material.pattern = entry.asked;
        EXPECT_EQ(InstanceOf(mesh)->pattern, entry.drawn)
            << entry.tag << " " << static_cast<int>(entry.asked);
    }
}

// Six renderers are made and five of them must be left out, each for a different reason.
TEST(MeshInstances, OnlyActiveEnabledRenderersWithASizeAreCollected) {
    Engine engine;
    engine.CreateGameObject("Shown").AddComponent<MeshRenderer>();
    engine.CreateGameObject("Disabled").AddComponent<MeshRenderer>()->SetEnabled(false);
    // One zero extent is enough to leave a renderer out, even with the other two positive.
    engine.CreateGameObject("Flat").AddComponent<MeshRenderer>()->size = {1, 0, 1};
    // Every ordered comparison with NaN is false, so a check that only rejects sizes at or below
    // zero would let this one through.
    engine.CreateGameObject("Broken").AddComponent<MeshRenderer>()->size = {1, std::nanf(""), 1};
    GameObject& inactive = engine.CreateGameObject("Inactive");
    inactive.AddComponent<MeshRenderer>();
    inactive.SetActive(false);
    GameObject& parent = engine.CreateGameObject("Inactive parent");
    GameObject& child = engine.CreateGameObject("Child of an inactive parent");
    child.transform().SetParent(&parent.transform());
    child.AddComponent<MeshRenderer>();
    // The child's own active flag is left alone; it has to drop out because of its parent.
    parent.SetActive(false);
    engine.StepFrame(0.02f);

    std::vector<MeshInstance> instances;
    CollectInstances(engine, instances);
    ASSERT_EQ(instances.size(), 1u);
    ExpectNear(Column(instances[0].bounds, 0), {1, 0, 0}, "the shown one, of size 1");
}

TEST(DrawList, InViewInstancesArePackedOneBatchPerShapeAndTransparentOnesFarToNear) {
    // Bounds and model are the same matrix here, so positions read back from the packed rows are
    // the ones passed in. An alpha below 1 is what sends an instance to the transparent pass.
    const auto instance = [](PrimitiveKind kind, Vector3 at, float alpha = 1) {
        MeshInstance made;
        made.shape.kind = kind;
        made.bounds = made.model = BoxAt(at, {1, 1, 1});
        made.color = {0.2f, 0.4f, 1.0f, alpha};
        made.pattern = SurfacePattern::Bricks;
        return made;
    };
    std::vector<MeshInstance> instances{
        instance(PrimitiveKind::Box, {0, 0, 10}),       instance(PrimitiveKind::Wedge, {1, 0, 10}),
        instance(PrimitiveKind::Box, {0, 0, -10}),  // behind: culled
        instance(PrimitiveKind::Box, {2, 0, 20}),       instance(PrimitiveKind::Box, {0, 0, 10}, 0.5f),
        instance(PrimitiveKind::Box, {0, 0, 30}, 0.5f), instance(PrimitiveKind::Sphere, {0, 0, 20}, 0.5f),
        instance(PrimitiveKind::Box, {0, 0, 90}),  // beyond the reach
    };
    instances[1].isEmissive = true;
    instances.push_back(instance(PrimitiveKind::Box, {0, 1, 10}));
    instances.back().isMirrored = true;  // drawn winding the other way: a batch of its own
    DrawList list;
    // The reach of 60 is shorter than the view's far plane at 100, so the box at z 90 is dropped
    // by distance alone. Of nine instances, that one and the one behind the eye go, which leaves
    // seven.
    list.AddView(instances, ForwardView(), Vector3::Zero(), 60);
    EXPECT_EQ(list.viewCount(), 7u);
    ASSERT_EQ(list.batches().size(), 6u);
    using Pass = InstanceBatch::Pass;
    // The two plain opaque boxes share a batch although a wedge stands between them in the input.
    // The transparent boxes cannot: the sphere at z 20 must be drawn between them, so keeping the
    // order costs a batch each.
    const struct {
        Pass pass;
        PrimitiveKind kind;
        std::size_t count;
    } expected[] = {{Pass::Opaque, PrimitiveKind::Box, 2},         {Pass::Opaque, PrimitiveKind::Wedge, 1},
                    {Pass::Opaque, PrimitiveKind::Box, 1},          // mirrored
                    {Pass::Transparent, PrimitiveKind::Box, 1},     // z 30
                    {Pass::Transparent, PrimitiveKind::Sphere, 1},  // z 20
                    {Pass::Transparent, PrimitiveKind::Box, 1}};    // z 10
    // The running sum of the counts is where the next batch has to start; at the end it must equal
    // the packed size, so no entry is left without a batch.
    std::size_t next = 0;
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const InstanceBatch& batch = list.batches()[i];
        EXPECT_EQ(batch.pass, expected[i].pass) << i;
        EXPECT_EQ(batch.shape.kind, expected[i].kind) << i;
        EXPECT_EQ(batch.count, expected[i].count) << i;
        EXPECT_EQ(batch.first, next) << "batches follow each other in the packed array";
        next += batch.count;
    }
    ASSERT_EQ(list.packed().size(), next);
    EXPECT_TRUE(list.batches()[2].isMirrored);
    EXPECT_FALSE(list.batches()[0].isMirrored);
    // Rows are stored one after another with four values each, so index 11 is row 2, column 3: z
    // of the middle. The four opaque instances take entries 0 to 3, and the transparent ones
    // follow from 4.
    EXPECT_FLOAT_EQ(list.packed()[4].rows[11], 30) << "the farthest transparent one first";
    EXPECT_FLOAT_EQ(list.packed()[6].rows[11], 10);

    const PackedInstance& wedge = list.packed()[list.batches()[1].first];
    EXPECT_FLOAT_EQ(wedge.rows[3], 1);  // row 0, column 3: x of the middle
    // Colour channels become bytes: 0.2 * 255 is 51 and 0.4 * 255 is 102.
    EXPECT_EQ(wedge.color[0], 51);
    EXPECT_EQ(wedge.color[1], 102);
    EXPECT_EQ(wedge.color[2], 255);
    EXPECT_EQ(wedge.color[3], 255);
    // The pattern and the emissive flag share one integer. Comparing the whole value also shows
    // that no other bit is set.
    EXPECT_EQ(wedge.look, static_cast<std::uint32_t>(SurfacePattern::Bricks) | PackedInstance::kEmissiveBit);
}

// Of the three, the second is ruled out by its flag and the third by its place behind the view.
// Only bounds are filled in, so the culling has to go by them and not by the model matrix.
TEST(DrawList, CastersAreTheShadowCastingInstancesInsideTheSunsBox) {
    std::vector<MeshInstance> instances(3);
    instances[0].bounds = BoxAt({0, 0, 10}, {1, 1, 1});
    instances[1].bounds = BoxAt({0, 0, 10}, {1, 1, 1});
    instances[1].castsShadows = false;
    instances[2].bounds = BoxAt({0, 0, -10}, {1, 1, 1});
    DrawList list;
    list.AddCasters(instances, ForwardView());
    ASSERT_EQ(list.batches().size(), 1u);
    EXPECT_EQ(list.batches()[0].pass, InstanceBatch::Pass::Caster);
    EXPECT_EQ(list.batches()[0].count, 1u);
    // Casters are packed and batched like the rest but do not add to the view count.
    EXPECT_EQ(list.viewCount(), 0u);
    list.Clear();
    EXPECT_TRUE(list.packed().empty());
    EXPECT_TRUE(list.batches().empty());
}

}  // namespace
}  // namespace sf::test
