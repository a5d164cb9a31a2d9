// Map scenes come from the map files: a map is found by its id in the build
// list, its objects by name, its solids in the scene's physics; a broken or
// missing map loads an empty scene and the game goes on.
#include <gtest/gtest.h>

#include "ContentRig.h"
#include "match/BattleMaps.h"
#include "match/MapScenes.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/SceneEnvironment.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsScene.h"

namespace sf::test {
namespace {

// Covers the listed battle maps and three zombie maps named here by hand; an index below 0 would
// mean the id is not registered.
TEST(MapSceneTest, EveryMapIdIsAScene) {
    ContentRig rig;
    RegisterMapScenes(rig.engine);
    for (const BattleMapInfo& map : BattleMaps::All())
        EXPECT_GE(rig.engine.SceneIndexOf(map.mapId), 0) << map.mapId;
    for (const char* map : {"Map_Zombie_01", "Map_Zombie_02", "Map_Zombie_03"})
        EXPECT_GE(rig.engine.SceneIndexOf(map), 0) << map;
    const int count = rig.engine.sceneCount();
    // Registering again must be harmless: the scene count stays as it was, with no duplicates.
    RegisterMapScenes(rig.engine);
    EXPECT_EQ(rig.engine.sceneCount(), count);
}

// Follows one good map from its file to the scene: the log first, then named objects and component
// fields, and last the solids as the physics sees them.
TEST(MapSceneTest, AMapFileLoadsAsItsScene) {
    ContentRig rig;
    RegisterMapScenes(rig.engine);
    ASSERT_TRUE(rig.engine.LoadScene("Map_04"));
    rig.Run(0.1f);
    EXPECT_EQ(rig.engine.activeSceneName(), "Map_04");
    // A clean load is checked first, as a field dropped with an error would make the later values
    // misleading.
    EXPECT_EQ(rig.loader.errorCount(), 0) << testing::PrintToString(rig.log.Errors());
    EXPECT_TRUE(rig.log.Contains("Map scene Map_04: 10 root objects from data/Maps/Map_04.json"));

    GameObject* spawns = rig.engine.Find("ListSpawPos1");
    ASSERT_NE(spawns, nullptr);
    ASSERT_EQ(spawns->transform().childCount(), 2u);
    // Children must keep the order of the file, since they are read here by index.
    EXPECT_EQ(spawns->transform().GetChild(0)->gameObject().name(), "Spawn1");
    EXPECT_EQ(spawns->transform().GetChild(1)->position(), (Vector3{-1, 0, -8}));
    const auto* camera = rig.engine.FindComponentOnObject<Camera>("sceneCamera");
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 55);
    EXPECT_EQ(camera->gameObject().tag(), "MainCamera");
    const auto* environment = rig.engine.FindComponentOnObject<SceneEnvironment>("Environment");
    ASSERT_NE(environment, nullptr);
    EXPECT_FLOAT_EQ(environment->fogEnd, 300);
    // The blue part of the color is the byte c0, which is 192, so 192/255 or about 0.753.
    EXPECT_NEAR(environment->skyTop.b, 0xc0 / 255.0f, 1e-6f);
    const auto* navigation = rig.engine.FindComponentOnObject<NavMeshSurface>("Environment");
    ASSERT_NE(navigation, nullptr);
    EXPECT_FLOAT_EQ(navigation->agentRadius, 0.5f);
    EXPECT_FLOAT_EQ(navigation->agentHeight, 1.8f);

    // The solids stand in the physics on the ground layer with their surface tags.
    PhysicsScene* physics = PhysicsScene::Find(rig.engine);
    ASSERT_NE(physics, nullptr);
    // The ray starts 5 above the origin and reaches 10 down, to y = -5, so it crosses the ground's
    // top at 0.
    const auto ground = physics->Raycast({0, 5, 0}, {0, -1, 0}, 10, kGroundLayerMask);
    ASSERT_TRUE(ground);
    EXPECT_NEAR(ground->point.y, 0, 1e-4f);
    EXPECT_EQ(ground->gameObject->name(), "Ground");
    // The same ray over a crate stops at its top, y = 1, before the ground below it. The hit
    // therefore gives both the crate's place and its height.
    const auto crate = physics->Raycast({3, 5, 2}, {0, -1, 0}, 10, kGroundLayerMask);
    ASSERT_TRUE(crate);
    EXPECT_NEAR(crate->point.y, 1, 1e-4f);
    EXPECT_EQ(crate->gameObject->name(), "CrateA");
    EXPECT_EQ(crate->gameObject->tag(), "Wood");
    const auto big = physics->Raycast({-4, 5, 6}, {0, -1, 0}, 10, kGroundLayerMask);
    ASSERT_TRUE(big);
    EXPECT_NEAR(big->point.y, 2, 1e-4f);
    // One solid on another layer could be missed by rays that use the ground mask, so every
    // collider is checked.
    for (const Collider* collider : rig.engine.FindObjectsOfType<Collider>())
        EXPECT_EQ(collider->gameObject().layer(), 10) << collider->gameObject().name();
}

// Three maps load in turn on one engine: a file with a syntax error, a missing file and a good
// one. The failures must leave nothing behind that hinders the last.
TEST(MapSceneTest, ABrokenMapLoadsEmptyAndTheGameGoesOn) {
    ContentRig rig;
    RegisterMapScenes(rig.engine);
    GameObject& survivor = rig.engine.CreateGameObject("Hub");
    // Marked to outlive scene changes, so it stands for game objects that a failed map must not
    // take down.
    rig.engine.DontDestroyOnLoad(survivor);

    // Loading still succeeds for a broken file: the scene becomes active, only without objects.
    ASSERT_TRUE(rig.engine.LoadScene("Map_06"));
    rig.Run(0.1f);
    EXPECT_EQ(rig.engine.activeSceneName(), "Map_06");
    EXPECT_TRUE(rig.log.Contains("data/Maps/Map_06.json:6:5: syntax error"))
        << testing::PrintToString(rig.log.Errors());
    EXPECT_TRUE(rig.log.Contains("Map scene Map_06 is empty"));
    EXPECT_EQ(rig.engine.Find("Ground"), nullptr);

    ASSERT_TRUE(rig.engine.LoadScene("Map_08"));  // no file at all
    rig.Run(0.1f);
    EXPECT_TRUE(rig.log.Contains("Maps/Map_08: not loaded: no file data/Maps/Map_08.json"));
    // The one object left is the survivor, so neither failed map added anything.
    EXPECT_EQ(rig.engine.objectCount(), 1u);

    ASSERT_TRUE(rig.engine.LoadScene("Map_04"));
    rig.Run(0.1f);
    EXPECT_NE(rig.engine.Find("Ground"), nullptr);
    EXPECT_NE(rig.engine.Find("Hub"), nullptr);
}

// The engine is set up by hand because the rig would bring a loader with it. The root is still
// set, so the missing loader is the only difference from a good load of this map.
TEST(MapSceneTest, WithoutALoaderTheSceneIsEmpty) {
    LogCapture log;
    Engine engine;
    engine.resources().SetRoot(FixtureData());
    RegisterMapScenes(engine);
    // The scene is registered, so the load succeeds even though nobody can read its file; the log
    // tells why it is empty.
    ASSERT_TRUE(engine.LoadScene("Map_04"));
    engine.RunFor(0.1f, 0.02f);
    EXPECT_EQ(engine.objectCount(), 0u);
    EXPECT_TRUE(log.Contains("Map scene Map_04: no object file loader on this engine"));
}

}  // namespace
}  // namespace sf::test
