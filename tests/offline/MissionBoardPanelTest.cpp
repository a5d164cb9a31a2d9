// The shipped board panel (data/UI/Missions/MissionBoard.json) loads without an
// error, lists every board row, and its buttons open a map and start a mission.
#include <gtest/gtest.h>

#include <set>

#include "HubTestSecrets.h"
#include "home/HomeScene.h"
#include "match/LoadingInGameScene.h"
#include "match/MapScenes.h"
#include "offline/MissionBoardRows.h"
#include "offline/MissionItemController.h"
#include "offline/OfflineComponentTypes.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/ObjectFileLoader.h"
#include "platform/content/PlatformComponentTypes.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/ui/WidgetLookup.h"
#include "session/GameMaster.h"

namespace sf::test {
namespace {

TEST(MissionBoardPanelTest, LoadsListsEveryRowAndStartsAMission) {
    MemoryPreferenceStore store;
    GameMaster hub{
        store, GameMasterServices{.deviceId = "device-panel", .secrets = HubTestSecrets(), .randomSeed = 4}};
    Engine engine;
    RegisterMapScenes(engine);
    ComponentRegistry registry;
    RegisterPlatformComponentTypes(registry);
    RegisterOfflineComponentTypes(registry);
    RegisterHomeComponentTypes(registry);  // the board's captions are Localize keys
    ObjectFileLoader loader(engine, registry);
    const LogCapture capture;
    ASSERT_FALSE(loader.LoadIntoScene("UI/Missions/MissionBoard").empty());
    engine.StepFrame(0.02f);
    EXPECT_TRUE(capture.Errors().empty()) << capture.Errors().front();

    std::set<std::int32_t> listed;
    for (auto* row : engine.FindObjectsOfType<MissionItemController>(true)) listed.insert(row->missionId);
    std::set<std::int32_t> expected;
    for (int map = 1; map <= kMissionMapCount; ++map) {
        for (const std::int32_t id : MissionRowsOfMap(map)) expected.insert(id);
    }
    EXPECT_EQ(listed, expected);

    ASSERT_TRUE(ClickButton(engine, "BtnMap1"));
    EXPECT_TRUE(engine.Find("MissionMap1", true)->activeSelf());
    EXPECT_FALSE(engine.Find("ListMapUI", true)->activeSelf());
    EXPECT_FALSE(ClickButton(engine, "Mission102")) << "locked on a fresh profile";
    ASSERT_TRUE(ClickButton(engine, "Mission101"));
    EXPECT_EQ(GameMaster::CurrMissionid(), 101);
    GameObject* loading = engine.Find("LoadingUI", true);
    EXPECT_TRUE(loading->activeSelf());
    EXPECT_EQ(loading->GetComponent<LoadingInGameScene>()->mapId, "Map_Zombie_01");
}

}  // namespace
}  // namespace sf::test
