// The mission board: locks of maps and rows from the stored progress, stars per
// row, reopening the list of the mission just played, and starting a mission
// through the loading screen, refused (the player stays) when its record is
// missing or names no zombie map.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "HubTestSecrets.h"
#include "TemporaryFolder.h"
#include "match/LoadingInGameScene.h"
#include "match/MapScenes.h"
#include "offline/MissionController.h"
#include "offline/MissionItemController.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "session/GameMaster.h"
#include "session/Localize.h"
#include "session/ProfileKeys.h"

namespace sf::test {
namespace {

// The board is put together from bare objects carrying the names the controller looks up, with
// rows for only some missions, among them 110 and 201 on either side of the step from map 1 to map
// 2. Tests call Open to store progress and start the board.
class MissionBoardTest : public ::testing::Test {
protected:
    MissionBoardTest() {
        RegisterMapScenes(engine);
        for (const char* name :
             {"ListMapUI", "BtnMap1", "BtnMap2", "BtnMap3", "lockMap2", "lockMap3", "MissionMap1",
              "MissionMap2", "MissionMap3", "btnBack", "btnBackToMission", "BattleUI"}) {
            GameObject& object = engine.CreateGameObject(name);
            // The comparison is case-sensitive, so the three map buttons get a Button, while
            // btnBack and btnBackToMission do not.
            if (std::string_view(name).starts_with("BtnMap")) object.AddComponent<Button>();
        }
        GameObject& loading = engine.CreateGameObject("LoadingUI");
        // Hidden from the start, so seeing it active later proves that a mission was started.
        loading.SetActive(false);
        engine.CreateGameObject("txtMapName").AddComponent<Label>();
        for (const std::int32_t id : {101, 102, 110, 201, 202, 205, 301}) AddRow(id);
    }

    void AddRow(std::int32_t id) {
        // Awake is held back until the whole row is built, so the row finds its parts and its
        // mission id in place when it wakes.
        engine.BuildHoldingAwake([&] {
            GameObject& row = engine.CreateGameObject("row" + std::to_string(id));
            for (const char* part : {"title", "star1", "star2", "star3", "starBg1", "starBg2", "starBg3"}) {
                GameObject& child = engine.CreateGameObject(part);
                child.transform().SetParent(&row.transform(), false);
                if (std::string_view(part) == "title") child.AddComponent<Label>();
            }
            row.AddComponent<Button>();
            row.AddComponent<MissionItemController>()->missionId = id;
        });
    }

    // The id must be one of the rows added by the constructor, as the result is dereferenced
    // unchecked.
    MissionItemController& Row(std::int32_t id) {
        return *engine.FindComponentOnObject<MissionItemController>("row" + std::to_string(id), true);
    }
    // Reads the object's own flag, so a hidden parent does not change the answer.
    bool IsShown(std::string_view name) const { return engine.Find(name, true)->activeSelf(); }
    // Every row has parts with the same names, so the search starts at the row instead of the
    // whole scene.
    bool IsShown(MissionItemController& row, const char* part) {
        return row.transform().Find(part)->gameObject().activeSelf();
    }

    // An unlock of 0 and empty scores leave their keys unwritten, which is how a fresh profile
    // looks. A current mission of 0 means that none was just played. All three are set before the
    // controller is created, and the frame then lets it start.
    MissionController& Open(std::int32_t unlock, const std::string& scores, std::int32_t current = 0) {
        if (unlock) GameMaster::Prefs()->SetInt(kUserUnlockMission.key, unlock);
        if (!scores.empty()) GameMaster::Prefs()->SetString(kUserListMission.key, scores);
        GameMaster::SetCurrMissionid(current);
        auto* board = engine.CreateGameObject("MissionUI").AddComponent<MissionController>();
        engine.StepFrame(0.02f);
        return *board;
    }

    MemoryPreferenceStore store;
    GameMaster hub{
        store, GameMasterServices{.deviceId = "device-board", .secrets = HubTestSecrets(), .randomSeed = 2}};
    Engine engine;
};

TEST_F(MissionBoardTest, FreshProfileOpensOnlyMission101) {
    MissionController& board = Open(0, "");
    EXPECT_EQ(board.unlockMission, 101);
    EXPECT_TRUE(IsShown("lockMap2"));
    EXPECT_TRUE(IsShown("lockMap3"));
    // The lock picture and the button's state are separate, so both are checked.
    EXPECT_FALSE(engine.Find("BtnMap2")->GetComponent<Button>()->interactable);
    EXPECT_FALSE(Row(101).IsLocked());
    for (const char* part : {"star1", "star2", "star3", "starBg1", "starBg2", "starBg3"})
        EXPECT_FALSE(IsShown(Row(101), part)) << part << ": 0 stars show no place";
    EXPECT_TRUE(Row(102).IsLocked());
    EXPECT_FALSE(Row(102).GetComponent<Button>()->interactable);
    // A locked row is also dimmed: its caption drops to half brightness.
    EXPECT_FLOAT_EQ(Row(102).missionName->color.r, 0.5f);
}

TEST_F(MissionBoardTest, UnlockOf201OpensMap2AndItsFirstRow) {
    // 201 is the first mission of map 2, so that map is open with just this row, while 202 and map
    // 3 stay locked.
    Open(201, "101:3,102:1,110:2");
    EXPECT_FALSE(IsShown("lockMap2"));
    EXPECT_TRUE(IsShown("lockMap3"));
    EXPECT_FALSE(Row(201).IsLocked());
    EXPECT_TRUE(Row(202).IsLocked());
    // With one star, the first star is lit and the places of the second and third are shown empty.
    // Mission 110, with two, keeps only the third place empty.
    EXPECT_TRUE(IsShown(Row(102), "star1"));
    EXPECT_FALSE(IsShown(Row(102), "star2"));
    EXPECT_TRUE(IsShown(Row(102), "starBg2"));
    EXPECT_TRUE(IsShown(Row(102), "starBg3"));
    EXPECT_TRUE(IsShown(Row(110), "star2"));
    EXPECT_FALSE(IsShown(Row(110), "star3"));
    EXPECT_TRUE(IsShown(Row(110), "starBg3"));
}

TEST_F(MissionBoardTest, ReturningFromAMissionOpensItsMapList) {
    // The current mission 205 belongs to map 2, so that map's list opens instead of the list of
    // maps.
    Open(206, "", 205);
    EXPECT_TRUE(IsShown("MissionMap2"));
    EXPECT_FALSE(IsShown("MissionMap1"));
    EXPECT_FALSE(IsShown("ListMapUI"));
    EXPECT_TRUE(IsShown("btnBackToMission"));
}

TEST_F(MissionBoardTest, StartingAMissionShowsTheLoadingScreenForItsMap) {
    // The map name and caption expected below are texts of the loaded language, so it must be in
    // place before the board opens.
    Localize::SetResourceLoader(Localize::ReadDataFolderResource);
    ASSERT_FALSE(Localize::loadLanguage(1));
    MissionController& board = Open(0, "");
    ASSERT_TRUE(board.OnClickOpenMission(101));
    EXPECT_EQ(GameMaster::CurrMissionid(), 101);
    EXPECT_TRUE(IsShown("LoadingUI"));
    EXPECT_EQ(engine.Find("LoadingUI")->GetComponent<LoadingInGameScene>()->mapId, "Map_Zombie_01");
    EXPECT_EQ(engine.Find("txtMapName")->GetComponent<Label>()->text(), "RADIATION ZONE");
    EXPECT_EQ(Row(101).missionName->text(), "Mission 1");
    // The loader is static and would otherwise carry over into later tests.
    Localize::SetResourceLoader({});
}

TEST_F(MissionBoardTest, LockedMissingOrUnknownMapMissionsKeepThePlayerOnTheBoard) {
    TemporaryFolder folder{"squadfall-board"};
    std::filesystem::create_directories(folder.Path() / "Mission");
    // Both records can be read but are refused for their map: the first names one that does not
    // exist, the second one that is not a zombie map.
    std::ofstream(folder.Path() / "Mission" / "mission_101.txt") << "MapId=Map_Nowhere\nZombieNumber=3\n";
    std::ofstream(folder.Path() / "Mission" / "mission_102.txt") << "MapId=Map_04\nZombieNumber=3\n";
    engine.resources().SetRoot(folder.Path());
    // An unlock of 110 opens 101 to 103, so their refusal comes from the record or its absence.
    // Only 201 is refused for being locked.
    MissionController& board = Open(110, "");
    // Starts after the board has opened, so only messages from the clicks are captured.
    const LogCapture capture;
    for (const std::int32_t id : {101, 102, 103, 201}) {
        EXPECT_FALSE(board.OnClickOpenMission(id)) << id;
        EXPECT_FALSE(IsShown("LoadingUI")) << id;
        // A refused start must leave the current mission untouched, at the 0 that Open stored.
        EXPECT_EQ(GameMaster::CurrMissionid(), 0) << id;
    }
    EXPECT_TRUE(capture.Contains("Map_Nowhere"));
    EXPECT_TRUE(capture.Contains("mission_103"));
}

}  // namespace
}  // namespace sf::test
