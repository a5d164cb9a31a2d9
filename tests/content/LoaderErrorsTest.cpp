// Every problem inside a readable file is one logged error naming the file and
// the JSON path, and the object still loads without the bad part.
#include <gtest/gtest.h>

#include "ContentRig.h"
#include "TemporaryFolder.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Toggle.h"

namespace sf::test {
namespace {

// One row of the table: a file with a single fault, the message it must log and what survives of
// the object.
struct ErrorCase {
    // Becomes the end of the test's name through the generator at the end of the suite, so it must
    // be unique and hold only letters, digits or underscores, as GoogleTest demands.
    const char* name;
    const char* object;  // the one root object of the file
    const char* error;   // expected after "data/Cases/Case.json: "
    // Counts components apart from the transform, so an object with none left has 0.
    int components;      // what the object "A" ends up with
};

class LoaderErrorTest : public testing::TestWithParam<ErrorCase> {};

// The row's object is written to a temporary file and loaded through the real loader. Then the
// log, the loader's own error counter and the object in the scene are compared with the row.
TEST_P(LoaderErrorTest, NamesFileAndPathAndLoadsTheRest) {
    // Declared before the rig, so it is destroyed after it and the files exist for as long as the
    // engine does.
    const TemporaryFolder folder("content-test");
    WriteFile(folder.Path() / "data" / "Cases" / "Case.json", SceneFile(GetParam().object));
    // The root is the data folder itself, so the file is loaded as "Cases/Case" without an
    // extension, while messages name it "data/Cases/Case.json".
    ContentRig rig(folder.Path() / "data");

    const std::vector<GameObject*> roots = rig.loader.LoadIntoScene("Cases/Case");
    ASSERT_EQ(roots.size(), 1u);
    // Matched as a part of the log, so a row may give just the beginning of a message, as BadColor
    // does.
    EXPECT_TRUE(rig.log.Contains(std::string("data/Cases/Case.json: ") + GetParam().error))
        << testing::PrintToString(rig.log.Errors());
    // Exactly one error: a bad part must not set off further messages about the same object.
    EXPECT_EQ(rig.log.Errors().size(), 1u) << testing::PrintToString(rig.log.Errors());
    EXPECT_EQ(rig.loader.errorCount(), 1);
    GameObject* object = rig.engine.Find("A");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(static_cast<int>(object->componentCount()), GetParam().components);
    // Ten frames of 0.02 s show that the object also lives through updates without its bad part.
    rig.Run(0.2f);
    EXPECT_NE(rig.engine.Find("A"), nullptr);
}

// Paths count from 0 in file order. A bad field costs only that field, so UnknownField keeps 1
// component, while a bad type or shape costs the component: BadShape loses its Collider and keeps
// the Camera, leaving 1. BadCapsule fails because height 1 is below twice the radius, 2.
// HugeNumber is valid JSON, but 1e39 is above the largest float, about 3.4e38. In the path of a
// key, "/" is written "~1" and "~" is written "~0" as in JSON Pointer, so "a/b~c" becomes
// "a~1b~0c", and a new line becomes "?" to keep the message on one line.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoaderErrorTest,
    testing::Values(
        ErrorCase{"UnknownType", R"({"name": "A", "components": [{"type": "Spinner", "speed": 3}]})",
                  "/objects/0/components/0/type: unknown component type \"Spinner\"; component left out", 0},
        ErrorCase{"UnknownField",
                  R"({"name": "A", "components": [{"type": "MeshRenderer", "sizee": [1, 2, 3]}]})",
                  "/objects/0/components/0/sizee: unknown field of MeshRenderer", 1},
        ErrorCase{"WrongKind", R"({"name": "A", "components": [{"type": "MeshRenderer", "size": [1, 2]}]})",
                  "/objects/0/components/0/size: vec3 field of MeshRenderer: expected [x, y, z]", 1},
        ErrorCase{"WrongBool", R"({"name": "A", "components": [{"type": "Collider", "isTrigger": 1}]})",
                  "/objects/0/components/0/isTrigger: bool field of Collider: expected true or false", 1},
        ErrorCase{
            "BadChoice", R"({"name": "A", "components": [{"type": "MeshRenderer", "mesh": "cube"}]})",
            "/objects/0/components/0/mesh: enum field of MeshRenderer: expected one of \"box\", \"wedge\"",
            1},
        ErrorCase{"BadColor", R"({"name": "A", "components": [{"type": "MeshRenderer", "color": "#12345"}]})",
                  "/objects/0/components/0/color: color field of MeshRenderer", 1},
        ErrorCase{"ColorOutOfRange",
                  R"({"name": "A", "components": [{"type": "MeshRenderer", "color": [1, 2, 0]}]})",
                  "/objects/0/components/0/color: color field of MeshRenderer", 1},
        ErrorCase{
            "IntNotWhole", R"({"name": "A", "components": [{"type": "TextInput", "characterLimit": 2.5}]})",
            "/objects/0/components/0/characterLimit: int field of TextInput: expected a whole number", 1},
        ErrorCase{
            "BadReference",
            R"({"name": "A", "components": [{"type": "ToggleGroup"}, {"type": "Toggle", "group": "Nowhere"}]})",
            "/objects/0/components/1/group: no object at \"Nowhere\"; the reference stays empty", 2},
        ErrorCase{"ReferenceAboveTheFile",
                  R"({"name": "A", "components": [{"type": "Toggle", "group": "../.."}]})",
                  "/objects/0/components/0/group: no object at \"../..\"", 1},
        ErrorCase{
            "BadShape",
            R"({"name": "A", "components": [{"type": "Collider", "size": [0, 1, 1]}, {"type": "Camera"}]})",
            "/objects/0/components/0: Collider left out: every part of \"size\" must be above 0", 1},
        ErrorCase{
            "BadCapsule",
            R"({"name": "A", "components": [{"type": "Collider", "shape": "capsule", "radius": 1, "height": 1}]})",
            "/objects/0/components/0: Collider left out: a capsule's height must be at least twice its "
            "radius",
            0},
        ErrorCase{"MissingType", R"({"name": "A", "components": [{"mesh": "box"}]})",
                  "/objects/0/components/0: missing \"type\"", 0},
        ErrorCase{"UnknownObjectKey", R"({"name": "A", "positon": [1, 2, 3]})",
                  "/objects/0/positon: unknown key of an object", 0},
        ErrorCase{"BadLayer", R"({"name": "A", "layer": 40})",
                  "/objects/0/layer: expected a layer from 0 to 31", 0},
        ErrorCase{"BadPosition", R"({"name": "A", "position": [1, "2", 3]})",
                  "/objects/0/position: expected [x, y, z]", 0},
        ErrorCase{"HugeNumber", R"({"name": "A", "scale": [1, 1e39, 1]})",
                  "/objects/0/scale: expected [x, y, z]", 0},
        ErrorCase{"MissingTemplate", R"({"name": "A", "template": "Props/none"})",
                  "/objects/0/template: template \"Props/none\" not found: no file data/Props/none.json", 0},
        ErrorCase{"TemplateOutsideTheRoot", R"({"name": "A", "template": "../secret"})",
                  "/objects/0/template: expected a template's resource path", 0},
        ErrorCase{"ChildNotAnObject", R"({"name": "A", "children": [{"name": "B"}, 7]})",
                  "/objects/0/children/1: expected an object", 0},
        ErrorCase{"KeyWithSlash", R"({"name": "A", "components": [{"type": "Camera", "a/b~c": 1}]})",
                  "/objects/0/components/0/a~1b~0c: unknown field of Camera", 1},
        ErrorCase{"KeyWithNewLine", R"({"name": "A", "components": [{"type": "Camera", "a\nb": 1}]})",
                  "/objects/0/components/0/a?b: unknown field of Camera", 1}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

// The missing name is reported but does not cost the object its other keys or components.
TEST(LoaderErrorsTest, AnObjectWithoutANameStillLoads) {
    const TemporaryFolder folder("content-test");
    WriteFile(folder.Path() / "data" / "Cases" / "Case.json",
              SceneFile(R"({"tag": "Wood", "components": [{"type": "Camera"}]})"));
    ContentRig rig(folder.Path() / "data");

    // With no name to search for, the object is reached through the returned list of roots.
    const std::vector<GameObject*> roots = rig.loader.LoadIntoScene("Cases/Case");
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_TRUE(rig.log.Contains("data/Cases/Case.json: /objects/0: missing \"name\""));
    EXPECT_EQ(roots[0]->tag(), "Wood");
    EXPECT_EQ(roots[0]->componentCount(), 1u);
}

// A loader that only looks (drawing a picture of a map) skips the game's types quietly; bad
// fields of the types it knows are still errors.
TEST(LoaderErrorsTest, ALookingRegistryLeavesOutUnknownTypesWithoutAnError) {
    const TemporaryFolder folder("content-test");
    // One component of an unknown type and one known type with a misspelt field, so the two kinds
    // of problem can be told apart by the count.
    WriteFile(folder.Path() / "data" / "Cases" / "Case.json", SceneFile(R"({"name": "A", "components": [
                  {"type": "Spinner", "speed": 3}, {"type": "MeshRenderer", "sizee": [1, 2, 3]}]})"));
    ContentRig rig(folder.Path() / "data");
    // Has to come before the load. The loader was built with the rig, and the change still takes
    // effect because the registry is consulted when a file is loaded.
    rig.registry.LeaveOutUnknownTypes();

    ASSERT_EQ(rig.loader.LoadIntoScene("Cases/Case").size(), 1u);
    // The one error is the misspelt field; Spinner adds none.
    EXPECT_EQ(rig.loader.errorCount(), 1) << testing::PrintToString(rig.log.Errors());
    // The index is still 1 although component 0 was left out: paths follow positions in the file,
    // not those on the object.
    EXPECT_TRUE(rig.log.Contains("/objects/0/components/1/sizee: unknown field of MeshRenderer"));
    // Only the MeshRenderer is on the object, kept in spite of its bad field.
    EXPECT_EQ(rig.engine.Find("A")->componentCount(), 1u);
}

// The bad field comes first in the file, so this also shows that reading goes on to the fields
// after it.
TEST(LoaderErrorsTest, GoodFieldsBesideABadOneAreKept) {
    const TemporaryFolder folder("content-test");
    // The size has two numbers instead of three. The color has eight hex digits, the last two
    // being alpha: 80 is 128, so alpha is 128/255, about 0.5.
    WriteFile(folder.Path() / "data" / "Cases" / "Case.json", SceneFile(R"({"name": "A", "components": [
                  {"type": "MeshRenderer", "size": [1, 2], "color": "#ff000080", "mesh": "cylinder"}]})"));
    ContentRig rig(folder.Path() / "data");

    rig.loader.LoadIntoScene("Cases/Case");
    const auto* renderer = rig.engine.FindComponentOnObject<MeshRenderer>("A");
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->mesh, PrimitiveKind::Cylinder);
    // The size keeps its default as a whole. Had the two given numbers been applied, y would be 2.
    EXPECT_EQ(renderer->size, (Vector3{1, 1, 1}));
    EXPECT_FLOAT_EQ(renderer->material.color.r, 1.0f);
    EXPECT_FLOAT_EQ(renderer->material.color.g, 0.0f);
    EXPECT_NEAR(renderer->material.color.a, 128.0f / 255.0f, 1e-6);
}

}  // namespace
}  // namespace sf::test
