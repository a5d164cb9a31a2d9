// Templates from object files: instances with their overrides, families, the
// references of a tree, and C++ templates that still take precedence.
#include <gtest/gtest.h>

#include "ContentRig.h"
#include "TemporaryFolder.h"
#include "platform/audio/AudioSource.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/PrimitiveMesh.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsScene.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"

namespace sf::test {
namespace {

// Checks how a template path becomes an object tree, whether it comes from its own file, a row of
// a family file or a registered C++ function. Templates are built directly with Instantiate, or by
// loading a map whose objects name a template and add their own keys, components and children. The
// tests then inspect the result in the engine and the messages in the rig's log. Each test makes
// its own rig, so registrations and logged errors do not carry over. Positions and sizes are
// compared per axis with a tolerance of 0.0001.
void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST(TemplateTest, AnInstanceTakesTheObjectsKeysComponentsAndChildren) {
    ContentRig rig;
    // Both crates below come from this fixture map and share one template, so differences between
    // them stem from the map's overrides.
    ASSERT_FALSE(rig.loader.LoadIntoScene("Maps/Map_04").empty());

    // Plain instance: the template's own tree at the object's pose.
    GameObject* crate = rig.engine.Find("CrateA");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->tag(), "Wood");
    EXPECT_EQ(crate->layer(), 10);
    ExpectNear(crate->transform().position(), {3, 0.5f, 2});
    EXPECT_NE(crate->transform().Find("Lid"), nullptr);

    // Overridden: tag replaced, layer kept, the existing collider resized, a
    // new component added, a child added beside the template's.
    GameObject* big = rig.engine.Find("CrateBig");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->tag(), "Metal");
    EXPECT_EQ(big->layer(), 10);
    // Exactly one collider: naming a component type the template already has changes that
    // component instead of adding a second.
    ASSERT_EQ(big->GetComponents<Collider>().size(), 1u);
    // Half extents of 1 mean a box 2 units wide on each axis.
    ExpectNear(big->GetComponent<Collider>()->shape().halfExtents, {1, 1, 1});
    ASSERT_NE(big->GetComponent<AudioSource>(), nullptr);
    EXPECT_EQ(big->GetComponent<AudioSource>()->clip.name, "creak");
    ASSERT_NE(big->GetComponent<MeshRenderer>(), nullptr);
    // Colour channels are stored from 0 to 1, so the byte 0xa0 (160) becomes about 0.627.
    EXPECT_NEAR(big->GetComponent<MeshRenderer>()->material.color.r, 0xa0 / 255.0f, 1e-6f);
    EXPECT_NE(big->transform().Find("Lid"), nullptr);
    EXPECT_NE(big->transform().Find("Marker"), nullptr);

    // Faults can be logged while loading goes on, so the objects being present does not prove that
    // the file was free of errors.
    EXPECT_EQ(rig.loader.errorCount(), 0) << testing::PrintToString(rig.log.Errors());
    rig.Run(0.1f);
}

TEST(TemplateTest, ReferencesResolveAcrossTheTree) {
    ContentRig rig;
    rig.loader.LoadIntoScene("Maps/Map_04");
    auto* group = rig.engine.FindComponentOnObject<ToggleGroup>("Options");
    auto* low = rig.engine.FindComponentOnObject<Toggle>("Low");
    auto* high = rig.engine.FindComponentOnObject<Toggle>("High");
    ASSERT_TRUE(group && low && high);
    // The two toggles name the same group in different ways: one by a step up to its parent, the
    // other by a path from the root. Comparing addresses shows that both reach the same component.
    EXPECT_EQ(low->group(), group);   // ".."
    EXPECT_EQ(high->group(), group);  // "/Options"
    // Low must start on, or its being off at the end would prove nothing.
    EXPECT_TRUE(low->isOn());
    // The group works as built: turning High on turns Low off.
    high->SetIsOn(true);
    EXPECT_FALSE(low->isOn());
}

TEST(TemplateTest, WedgeCollidersAreTheRenderersWedge) {
    ContentRig rig;
    rig.loader.LoadIntoScene("Maps/Map_04");
    // Runs the engine briefly before the physics scene is queried below.
    rig.Run(0.04f);
    const auto* collider = rig.engine.FindComponentOnObject<Collider>("RampNorth");
    ASSERT_NE(collider, nullptr);
    ASSERT_EQ(collider->shape().kind, CollisionShape::Kind::TriangleMesh);
    // The expected vertices come from the builder for rendered primitives, so what is walked on
    // and what is drawn cannot drift apart unnoticed.
    EXPECT_EQ(collider->shape().mesh->vertices, BuildPrimitive(PrimitiveKind::Wedge, {2, 1, 4}).positions);

    // Turned a quarter about y, the ramp rises along +x from 0.5 - 0.5 to 0.5 + 0.5.
    PhysicsScene* physics = PhysicsScene::Find(rig.engine);
    ASSERT_NE(physics, nullptr);
    // Both rays fall from y = 5 onto a ramp that climbs 1 unit over 4, from x = -2 to x = 2. The
    // surface at x = 1.5 is (1.5 + 2) / 4 = 0.875 and at x = -1.5 it is 0.5 / 4 = 0.125. A ramp
    // turned the wrong way would swap the two.
    const auto high = physics->Raycast({1.5f, 5, 12}, {0, -1, 0}, 10, kGroundLayerMask);
    const auto low = physics->Raycast({-1.5f, 5, 12}, {0, -1, 0}, 10, kGroundLayerMask);
    ASSERT_TRUE(high && low);
    EXPECT_NEAR(high->point.y, 0.875f, 1e-3f);
    EXPECT_NEAR(low->point.y, 0.125f, 1e-3f);
    EXPECT_EQ(high->gameObject->name(), "RampNorth");
}

TEST(TemplateTest, FamilyRowsAreTemplatesByPath) {
    ContentRig rig;
    // The path is the family's name followed by a row number: "Weapons/weapon_" and 1101. Contains
    // looks at the row as well, so a missing number is denied although the family file exists.
    EXPECT_TRUE(rig.engine.templates().Contains("Weapons/weapon_1101"));
    EXPECT_FALSE(rig.engine.templates().Contains("Weapons/weapon_1199"));

    GameObject* weapon = rig.engine.Instantiate("Weapons/weapon_1102", {1, 2, 3}, Quaternion::Identity());
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->name(), "weapon_1102");
    ExpectNear(weapon->transform().position(), {1, 2, 3});
    const auto* audio = weapon->GetComponent<AudioSource>();
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->clip.name, "rifle_shot_heavy");  // the row's override
    EXPECT_FLOAT_EQ(audio->pitch(), 0.9f);
    EXPECT_FLOAT_EQ(audio->volume(), 0.8f);  // the model's
    EXPECT_NE(weapon->transform().Find("Muzzle"), nullptr);

    // Built after the row that overrides the sound, to show that the override stayed with its own
    // instance and did not change the family's shared model.
    GameObject* plain = rig.engine.Instantiate("Weapons/weapon_1101", {}, Quaternion::Identity());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetComponent<AudioSource>()->clip.name, "rifle_shot");
    EXPECT_EQ(rig.loader.errorCount(), 0) << testing::PrintToString(rig.log.Errors());
}

TEST(TemplateTest, AMissingFamilyRowIsALoggedErrorAndNoObject) {
    ContentRig rig;
    // Taken before the failed calls and compared after them, so that an object built halfway and
    // left in the engine would be noticed.
    const std::size_t before = rig.engine.objectCount();
    EXPECT_EQ(rig.engine.Instantiate("Weapons/weapon_1199", {}, Quaternion::Identity()), nullptr);
    EXPECT_TRUE(rig.log.Contains("no row 1199 in family Weapons/weapon_ (data/Weapons/weapon_.family.json)"));
    // Here the family itself is missing. The message names both places searched: a file for the
    // full path, and a family file for the path without its number.
    EXPECT_EQ(rig.engine.Instantiate("Weapons/gadget_1101", {}, Quaternion::Identity()), nullptr);
    EXPECT_TRUE(
        rig.log.Contains("no file data/Weapons/gadget_1101.json and no family file "
                         "data/Weapons/gadget_.family.json"));
    EXPECT_EQ(rig.engine.objectCount(), before);
    rig.Run(0.1f);
}

TEST(TemplateTest, RegisteredTemplatesComeBeforeFiles) {
    ContentRig rig;
    // Uses the same path as a template file in the fixture data. The function creates the object
    // in the engine and returns a pointer to its root.
    rig.engine.templates().Register("Props/crate", [](Engine& engine) {
        GameObject& crate = engine.CreateGameObject("CodeCrate");
        crate.SetTag("Glass");
        return &crate;
    });
    rig.loader.LoadIntoScene("Maps/Map_04");
    // Found under the name given in the map, which replaces the "CodeCrate" set by the function.
    GameObject* crate = rig.engine.Find("CrateA");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->tag(), "Glass");
    // The file's crate has a renderer. Its absence shows that the registered template replaces the
    // file entirely and is not merged with it.
    EXPECT_EQ(crate->GetComponent<MeshRenderer>(), nullptr);
    // The override of CrateBig adds to what the code built.
    GameObject* big = rig.engine.Find("CrateBig");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->tag(), "Metal");
    // The function made no collider, so this one was added by the map's override, the same entry
    // that resizes an existing collider when the template comes from the file.
    EXPECT_NE(big->GetComponent<Collider>(), nullptr);

    // With the registration gone the same path falls back to the file, whose root is named
    // "Crate".
    rig.engine.templates().Unregister("Props/crate");
    GameObject* fromFile = rig.engine.Instantiate("Props/crate", {}, Quaternion::Identity());
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(fromFile->name(), "Crate");
}

TEST(TemplateTest, OverridesChangeCollidersBuiltFromMeshesAndCode) {
    const TemporaryFolder folder("content-test");
    const auto data = folder.Path() / "data";
    // The folder has to exist first: the recursive copy creates the Props folder itself but not a
    // missing parent.
    std::filesystem::create_directories(data);
    // The ramp template must lie in the same data folder as the map written below, since the rig
    // is given one data root.
    std::filesystem::copy(FixtureData() / "Props", data / "Props", std::filesystem::copy_options::recursive);
    // Each override sets a single key: the trigger flag, the size or the centre. What it leaves
    // out must keep the template's value, whether that came from a file or from code.
    WriteFile(data / "Maps" / "Over.json", SceneFile(R"(
        {"name": "Trigger", "template": "Props/ramp", "components": [{"type": "Collider", "isTrigger": true}]},
        {"name": "Longer", "template": "Props/ramp", "components": [{"type": "Collider", "size": [2, 1, 8]}]},
        {"name": "Round", "template": "Code/ball", "components": [{"type": "Collider", "center": [0, 1, 0]}]})"));
    ContentRig rig(data);
    // Registered before the map is loaded, because the load builds the object that names this
    // path.
    rig.engine.templates().Register("Code/ball", [](Engine& engine) {
        GameObject& ball = engine.CreateGameObject("Ball");
        ball.AddComponent<Collider>(CollisionShape::Sphere(0.25f));
        return &ball;
    });
    ASSERT_EQ(rig.loader.LoadIntoScene("Maps/Over").size(), 3u);
    EXPECT_EQ(rig.loader.errorCount(), 0) << testing::PrintToString(rig.log.Errors());

    const auto* trigger = rig.engine.FindComponentOnObject<Collider>("Trigger");
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isTrigger());
    // Setting the flag alone leaves the wedge at its original size of 2 by 1 by 4.
    EXPECT_EQ(trigger->shape().mesh->vertices, BuildPrimitive(PrimitiveKind::Wedge, {2, 1, 4}).positions);
    const auto* longer = rig.engine.FindComponentOnObject<Collider>("Longer");
    ASSERT_NE(longer, nullptr);
    // A new size rebuilds the mesh in the same shape: still a wedge, now 8 long, and not a box of
    // that size.
    EXPECT_EQ(longer->shape().mesh->vertices, BuildPrimitive(PrimitiveKind::Wedge, {2, 1, 8}).positions);
    const auto* round = rig.engine.FindComponentOnObject<Collider>("Round");
    ASSERT_NE(round, nullptr);
    // No size or shape is given in the override, so the sphere and its radius of 0.25 stay and
    // just the centre moves.
    EXPECT_EQ(round->shape().kind, CollisionShape::Kind::Sphere);
    EXPECT_FLOAT_EQ(round->shape().radius, 0.25f);
    ExpectNear(round->center(), {0, 1, 0});
}

TEST(TemplateTest, TemplatesThatInstanceThemselvesAreRefused) {
    const TemporaryFolder folder("content-test");
    const auto data = folder.Path() / "data";
    // The two files name each other, so following the references would not end by itself.
    WriteFile(data / "Props" / "loop.json", SceneFile(R"({"name": "Loop", "template": "Props/loop_b"})"));
    WriteFile(data / "Props" / "loop_b.json", SceneFile(R"({"name": "LoopB", "template": "Props/loop"})"));
    ContentRig rig(data);

    GameObject* loop = rig.engine.Instantiate("Props/loop", {}, Quaternion::Identity());
    // Each level still builds its own object; only the step that closes the loop is refused.
    ASSERT_NE(loop, nullptr);
    // The message lists the chain of paths in the order they were entered, ending with the one
    // that was already being built.
    EXPECT_TRUE(
        rig.log.Contains("template instancing loops or nests too deep: Props/loop -> Props/loop_b -> "
                         "Props/loop"))
        << testing::PrintToString(rig.log.Errors());
    rig.Run(0.1f);
}

TEST(TemplateTest, ATemplateFileHoldsOneRoot) {
    const TemporaryFolder folder("content-test");
    const auto data = folder.Path() / "data";
    WriteFile(data / "Props" / "two.json", SceneFile(R"({"name": "First"}, {"name": "Second"})"));
    WriteFile(data / "Props" / "none.json", SceneFile(""));
    ContentRig rig(data);

    GameObject* two = rig.engine.Instantiate("Props/two", {}, Quaternion::Identity());
    ASSERT_NE(two, nullptr);
    // With several roots the first is used and the rest are left out, with an error. A file
    // without objects gives null instead.
    EXPECT_EQ(two->name(), "First");
    EXPECT_EQ(rig.engine.Find("Second"), nullptr);
    EXPECT_TRUE(
        rig.log.Contains("data/Props/two.json: /objects: a template file holds one root object, not 2"));
    EXPECT_EQ(rig.engine.Instantiate("Props/none", {}, Quaternion::Identity()), nullptr);
    EXPECT_TRUE(rig.log.Contains("data/Props/none.json holds no object"));
}

TEST(TemplateTest, ComponentsWakeWithTheirSettings) {
    // A type whose Awake reads its fields: the loader must set them first.
    struct Probe : Component {
        float speed = 0;
        // Starts at a value that is neither the field's default nor the file's. After loading, -1
        // would mean Awake did not run, 0 that it ran before the settings were applied, and 7 that
        // the order was right.
        float speedAtAwake = -1;
        GameObject* target = nullptr;
        GameObject* targetAtAwake = nullptr;
        Transform* pivot = nullptr;
        // Copies the fields as they stand at this moment. Checking them after loading would not
        // reveal settings applied too late.
        void Awake() override {
            speedAtAwake = speed;
            targetAtAwake = target;
        }
    };
    const TemporaryFolder folder("content-test");
    const auto data = folder.Path() / "data";
    // The target is a child listed after the component that refers to it, so the whole tree must
    // exist before references are resolved, and they must be resolved before Awake. The pivot "."
    // refers to the object itself.
    WriteFile(
        data / "Props" / "probe.json",
        SceneFile(
            R"({"name": "Probe", "components": [{"type": "Probe", "speed": 7, "target": "Eye", "pivot": "."}],
                            "children": [{"name": "Eye"}]})"));
    ContentRig rig(data);
    // Ties the type name and keys used in the JSON to the struct and its members. This must come
    // before the first Instantiate, which needs them to build the component.
    rig.registry.Register<Probe>("Probe")
        .Float("speed", &Probe::speed)
        .Reference("target", &Probe::target)
        .Reference("pivot", &Probe::pivot);

    GameObject* probe = rig.engine.Instantiate("Props/probe", {}, Quaternion::Identity());
    ASSERT_NE(probe, nullptr);
    const auto* component = probe->GetComponent<Probe>();
    ASSERT_NE(component, nullptr);
    EXPECT_FLOAT_EQ(component->speedAtAwake, 7);
    // The copy made in Awake is compared, so a reference filled in afterwards would still be null
    // here.
    EXPECT_EQ(component->targetAtAwake, &probe->transform().Find("Eye")->gameObject());
    // The same "Reference" call serves a Transform field as well as a GameObject field; the type
    // of the member decides what is stored.
    EXPECT_EQ(component->pivot, &probe->transform());

    // Loaded into a running scene outside any scene build: the same.
    WriteFile(data / "Maps" / "Probes.json", SceneFile(R"({"name": "P2", "template": "Props/probe"})"));
    // Gets the engine running first, so the load below adds to a live scene. Awake must not run
    // early there either.
    rig.Run(0.04f);
    ASSERT_EQ(rig.loader.LoadIntoScene("Maps/Probes").size(), 1u);
    EXPECT_FLOAT_EQ(rig.engine.FindComponentOnObject<Probe>("P2")->speedAtAwake, 7);
}

}  // namespace
}  // namespace sf::test
