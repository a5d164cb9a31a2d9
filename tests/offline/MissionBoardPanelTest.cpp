// The shipped board panel (data/UI/Missions/MissionBoard.json) loads without an
// error, lists every board row, draws their stars and locks, and its buttons
// open a map and start a mission.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <stdexcept>
#include <string>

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
#include "platform/ui/Label.h"
#include "platform/ui/WidgetLookup.h"
#include "session/CheckedPrefs.h"
#include "session/GameMaster.h"
#include "session/ProfileKeys.h"

namespace sf::test {
namespace {

// Loads the real panel data instead of building objects by hand. The loader creates components
// through the registry, so the types the panel uses must be registered before LoadBoard. Stored
// progress and the current mission must also be set before it, because the board reads them in its
// first frame.
class MissionBoardPanelTest : public ::testing::Test {
protected:
    MissionBoardPanelTest() {
        RegisterMapScenes(engine);
        RegisterPlatformComponentTypes(registry);
        RegisterOfflineComponentTypes(registry);
        RegisterHomeComponentTypes(registry);  // the board's captions are Localize keys
    }

    // The capture covers both the load and the first frame, in which the new components start. A
    // failed ASSERT leaves only this helper, not the calling test.
    void LoadBoard() {
        ObjectFileLoader loader(engine, registry);
        const LogCapture capture;
        ASSERT_FALSE(loader.LoadIntoScene("UI/Missions/MissionBoard").empty());
        engine.StepFrame(0.02f);
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(capture.Errors().empty()) << capture.Errors().front();
    }

    // The search includes inactive objects, as rows of a closed map are hidden. An unknown id
    // throws, because a reference cannot stand for "not found", and the test framework reports
    // that as a failure.
    MissionItemController& Row(std::int32_t missionId) {
        for (auto* row : engine.FindObjectsOfType<MissionItemController>(true)) {
            if (row->missionId == missionId) return *row;
        }
        throw std::runtime_error("no board row " + std::to_string(missionId));
    }

    MemoryPreferenceStore store;
    GameMaster hub{
        store, GameMasterServices{.deviceId = "device-panel", .secrets = HubTestSecrets(), .randomSeed = 4}};
    Engine engine;
    ComponentRegistry registry;
};

TEST_F(MissionBoardPanelTest, LoadsListsEveryRowAndStartsAMission) {
    LoadBoard();

    std::set<std::int32_t> listed;
    for (auto* row : engine.FindObjectsOfType<MissionItemController>(true)) listed.insert(row->missionId);
    // Comparing sets ignores the order of the rows, while a missing row and an extra one both fail
    // the test.
    std::set<std::int32_t> expected;
    for (int map = 1; map <= kMissionMapCount; ++map) {
        for (const std::int32_t id : MissionRowsOfMap(map)) expected.insert(id);
    }
    EXPECT_EQ(listed, expected);

    // The map's list has to be opened first. Doing so hides the list of maps.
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

// Back from a mission the board opens on that mission's map at once, before any
// of its rows has been shown: they still show the stored stars and locks.
TEST_F(MissionBoardPanelTest, ReopenedOnTheMissionsMapItsRowsShowTheStoredStarsAndLocks) {
    // Missions up to 103 are open, so 104 is the first locked one.
    GameMaster::Prefs()->SetInt(kUserUnlockMission.key, 103);
    GameMaster::Prefs()->SetString(kUserListMission.key, "101:2,102:3");
    GameMaster::SetCurrMissionid(102);
    LoadBoard();
    // Checks the parents as well, so the list is really visible and not just switched on under a
    // hidden panel.
    ASSERT_TRUE(engine.Find("MissionMap1", true)->activeInHierarchy());

    struct Case {
        std::int32_t missionId;
        bool isLocked;
        std::array<bool, 3> stars;
    };
    // Covers a partly starred row, a full one, an open one without a score and a locked one.
    for (const Case& c : {Case{101, false, {true, true, false}}, Case{102, false, {true, true, true}},
                          Case{103, false, {false, false, false}}, Case{104, true, {false, false, false}}}) {
        SCOPED_TRACE(c.missionId);
        MissionItemController& row = Row(c.missionId);
        EXPECT_EQ(row.IsLocked(), c.isLocked);
        // Fatal, as the next line reads through the pointer. The caption's number is the id modulo
        // 100, so 102 ends in " 2". The leading space rules out a bare number.
        ASSERT_NE(row.missionName, nullptr);
        // The row's own caption ("Mission N" in the player's language), not the file's bare number.
        EXPECT_THAT(row.missionName->text(), ::testing::EndsWith(" " + std::to_string(c.missionId % 100)));
        EXPECT_EQ(row.star1->activeSelf(), c.stars[0]);
        EXPECT_EQ(row.star2->activeSelf(), c.stars[1]);
        EXPECT_EQ(row.star3->activeSelf(), c.stars[2]);
    }
    // The refused click comes first, and the current mission is read after the accepted one, so it
    // must be 103.
    EXPECT_FALSE(ClickButton(engine, "Mission104"));
    EXPECT_TRUE(ClickButton(engine, "Mission103"));
    EXPECT_EQ(GameMaster::CurrMissionid(), 103);
}

}  // namespace
}  // namespace sf::test
