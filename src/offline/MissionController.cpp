/*
 * Drives the mission board. Start finds the widgets, wires the buttons and reads the stored
 * progress before it sets the locks and draws the rows, since both depend on unlockMission. A map
 * click goes through OpenMap, which checks the lock, switches the visible list, reads the progress
 * again and redraws that map's rows. Choosing a mission ends in OnClickOpenMission, which gives
 * the mission id to GameMaster and the map id to the loading screen. Start uses that stored
 * mission id to reopen the matching list.
 */
#include "offline/MissionController.h"

#include <functional>
#include <string>
#include <utility>

#include "match/LoadingInGameScene.h"
#include "match/MapScenes.h"
#include "offline/MissionBoardRows.h"
#include "offline/MissionInfo.h"
#include "offline/MissionItemController.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "session/CheckedPrefs.h"
#include "session/GameMaster.h"
#include "session/Localize.h"
#include "session/ProfileKeys.h"
#include "session/TextCase.h"

namespace sf {
namespace {

void Show(GameObject* object, bool isShown) {
    if (object) object->SetActive(isShown);
}

void SetInteractable(GameObject* object, bool isInteractable) {
    if (!object) return;
    if (auto* button = object->GetComponent<Button>()) button->interactable = isInteractable;
}

bool IsZombieMapId(std::string_view mapId) {
    for (const char* id : ZombieMapIds()) {
        if (mapId == id) return true;
    }
    return false;
}

}  // namespace

// The field is taken by reference, so a found object is kept for later use and a field that is
// already set wins over the lookup. When nothing is found the field stays null, which Show and
// SetInteractable accept.
GameObject* MissionController::Named(GameObject*& field, std::string_view name) {
    if (!field) field = engine().Find(name, true);
    return field;
}

void MissionController::Start() {
    for (auto [field, name] :
         {std::pair{&ListMapUI, "ListMapUI"}, std::pair{&BtnMap1, "BtnMap1"}, std::pair{&BtnMap2, "BtnMap2"},
          std::pair{&BtnMap3, "BtnMap3"}, std::pair{&lockMap2, "lockMap2"}, std::pair{&lockMap3, "lockMap3"},
          std::pair{&MissionMap1, "MissionMap1"}, std::pair{&MissionMap2, "MissionMap2"},
          std::pair{&MissionMap3, "MissionMap3"}, std::pair{&btnBack, "btnBack"},
          std::pair{&btnBackToMission, "btnBackToMission"}, std::pair{&BattleUI, "BattleUI"},
          std::pair{&LoadingUI, "LoadingUI"}}) {
        Named(*field, name);
    }
    if (!txtMapName) {
        if (GameObject* title = engine().Find("txtMapName", true)) txtMapName = title->GetComponent<Label>();
    }
    for (int map = 1; map <= kMissionMapCount; ++map) {
        // Rows get their link back to this board here. A row whose id falls outside maps 1 to 3 is
        // neither linked nor drawn.
        for (MissionItemController* row : Rows(map)) row->scriptMissionController = this;
    }
    // A missing object, or one without a Button, simply gets no listener. The listeners capture
    // this component's pointer.
    const auto wire = [](GameObject* object, std::function<void()> click) {
        if (auto* button = object ? object->GetComponent<Button>() : nullptr)
            button->onClick.AddListener(std::move(click));
    };
    wire(BtnMap1, [this] { OnClickOpenMap1(); });
    wire(BtnMap2, [this] { OnClickOpenMap2(); });
    wire(BtnMap3, [this] { OnClickOpenMap3(); });
    wire(btnBackToMission, [this] { OnClickBackToMission(); });
    wire(btnBack, [this] { OnClickClose(); });
    ReadProgress();
    Show(lockMap2, !IsMapUnlocked(2));
    SetInteractable(BtnMap2, IsMapUnlocked(2));
    Show(lockMap3, !IsMapUnlocked(3));
    SetInteractable(BtnMap3, IsMapUnlocked(3));
    for (int map = 1; map <= kMissionMapCount; ++map) DrawRows(map);
    const std::int32_t current = GameMaster::staticScript ? GameMaster::CurrMissionid() : 0;
    // A remembered mission reopens its map's list: 205 / 100 gives map 2. The range check keeps
    // the result within 1 to 3, and the 0 stored by OnClickClose leaves the lists as they are.
    if (current >= 100 && current < 400) ShowMapList(MissionMapOf(current));
}

void MissionController::ReadProgress() {
    CheckedPrefs* prefs = GameMaster::staticScript ? GameMaster::Prefs() : nullptr;
    if (!prefs) {
        // Without stored preferences the board shows starting progress: the first mission open and
        // the default scores.
        unlockMission = kFirstMissionId;
        userListMission = ReadMissionScores(kUserListMission.defaultValue);
        return;
    }
    unlockMission = ReadUnlockMission(prefs->GetInt(kUserUnlockMission.key, kUserUnlockMission.defaultValue));
    userListMission =
        ReadMissionScores(prefs->GetString(kUserListMission.key, kUserListMission.defaultValue));
}

bool MissionController::IsMapUnlocked(int map) const {
    if (map <= 1) return true;
    // A map opens once unlockMission reaches its first row. For map 2 the limit is 200, so 110
    // keeps it locked and 201 opens it.
    return unlockMission > map * 100;
}

GameObject* MissionController::MapList(int map) const {
    switch (map) {
        case 1:
            return MissionMap1;
        case 2:
            return MissionMap2;
        case 3:
            return MissionMap3;
        default:
            return nullptr;
    }
}

std::vector<MissionItemController*> MissionController::Rows(int map) const {
    std::vector<MissionItemController*> rows;
    // The scene is searched on every call, so no row pointers are held between calls.
    for (MissionItemController* row : engine().FindObjectsOfType<MissionItemController>(true)) {
        if (MissionMapOf(row->missionId) == map) rows.push_back(row);
    }
    return rows;
}

void MissionController::DrawRows(int map) {
    const std::string mapId = "Map_Zombie_0" + std::to_string(map);
    for (MissionItemController* row : Rows(map)) {
        row->FillInfo(unlockMission, StarsOf(userListMission, row->missionId), mapId);
    }
}

void MissionController::ShowMapList(int map) {
    if (map < 1 || map > kMissionMapCount) return;
    // Turning the other lists off in the same pass leaves at most one list visible.
    for (int other = 1; other <= kMissionMapCount; ++other) Show(MapList(other), other == map);
    Show(btnBackToMission, true);
    Show(ListMapUI, false);
    Show(btnBack, false);
}

void MissionController::OpenMap(int map) {
    if (!IsMapUnlocked(map)) return;
    ShowMapList(map);
    // Stored progress may have changed since Start, and DrawRows works from the fields this call
    // refills, so it has to come first.
    ReadProgress();
    DrawRows(map);
}

void MissionController::OnClickBackToMission() {
    Show(btnBackToMission, false);
    for (int map = 1; map <= kMissionMapCount; ++map) Show(MapList(map), false);
    Show(ListMapUI, true);
    Show(btnBack, true);
}

void MissionController::OnClickClose() {
    gameObject().SetActive(false);
    // With the id cleared, the next Start does not jump into a map's list.
    if (GameMaster::staticScript) GameMaster::SetCurrMissionid(0);
    if (isZombieMode)
        Show(HomeUI, true);
    else
        Show(BattleUI, true);
}

bool MissionController::OnClickOpenMission(std::int32_t missionId) {
    // Ids are compared as plain numbers, so an unlockMission of 203 admits 203 and every lower id,
    // including all of map 1.
    if (missionId > unlockMission) {
        LogError("Mission " + std::to_string(missionId) + " is locked");
        return false;
    }
    // Only MapId is needed to start loading, so the spawn list is left out.
    const auto mission = LoadMissionInfo(engine().resources(), missionId, false);
    if (!mission) return false;
    // The map must be a known zombie map and also have a scene index. Refusals up to this point
    // leave GameMaster and the widgets untouched.
    if (!IsZombieMapId(mission->MapId) || engine().SceneIndexOf(mission->MapId) < 0) {
        LogError("Mission " + std::to_string(missionId) + " names no zombie map scene: '" + mission->MapId +
                 "'");
        return false;
    }
    if (GameMaster::staticScript) {
        GameMaster::HideBanner();
        GameMaster::SetCurrMissionid(missionId);
    }
    if (txtMapName) txtMapName->SetText(ToUpperText(Localize::translate(ZombieMapTitle(mission->MapId))));
    if (!LoadingUI) {
        LogError("MissionController: no LoadingUI to load " + mission->MapId);
        return false;
    }
    auto* loading = LoadingUI->GetComponent<LoadingInGameScene>();
    if (!loading) loading = LoadingUI->AddComponent<LoadingInGameScene>();
    // The map id is set before the panel is activated, so code that runs on activation already
    // finds it.
    loading->mapId = mission->MapId;
    LoadingUI->SetActive(true);
    return true;
}

}  // namespace sf
