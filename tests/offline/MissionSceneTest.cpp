// Which controller each map scene gets: a zombie map the offline one, through
// the hook the run hands to the map scenes, and an online map the match's own.
#include <gtest/gtest.h>

#include "match/GameController.h"
#include "match/MapScenes.h"
#include "offline/GameOfflineController.h"
#include "offline/MissionScene.h"
#include "offline/OfflineComponentTypes.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/ObjectFileLoader.h"
#include "platform/content/PlatformComponentTypes.h"
#include "platform/engine/Engine.h"

namespace sf::test {
namespace {

TEST(MissionSceneTest, ZombieMapsGetTheOfflineControllerAndOnlineMapsTheMatchOne) {
    Engine engine;
    ComponentRegistry registry;
    RegisterPlatformComponentTypes(registry);
    RegisterOfflineComponentTypes(registry);
    ObjectFileLoader loader(engine, registry);
    RegisterMapScenes(engine, [](Engine& scene) { AddGameOfflineController(scene); });

    ASSERT_TRUE(engine.LoadScene("Map_Zombie_01"));
    engine.StepFrame(0.02f);
    EXPECT_NE(engine.FindObjectOfType<GameOfflineController>(), nullptr);
    EXPECT_EQ(engine.FindObjectOfType<GameController>(), nullptr);

    ASSERT_TRUE(engine.LoadScene("Map_04"));
    engine.StepFrame(0.02f);
    EXPECT_EQ(engine.FindObjectOfType<GameOfflineController>(), nullptr);
    EXPECT_NE(engine.FindObjectOfType<GameController>(), nullptr);
}

}  // namespace
}  // namespace sf::test
