// The mission board of the home menu: three zombie maps (2 and 3 locked until
// reached), each with its list of mission rows showing their best stars, and
// the start of an unlocked mission through the loading screen. It reads the
// progress the offline controller writes. A mission whose record is missing or
// names no zombie map scene is refused with a log line and the player stays on
// the board. Widgets are found by name when not set.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "offline/MissionProgress.h"
#include "platform/engine/Component.h"

namespace sf {

class Label;
class MissionItemController;

class MissionController : public Component {
public:
    std::int32_t unlockMission = kFirstMissionId;
    MissionScores userListMission;

    GameObject* ListMapUI = nullptr;
    GameObject* BtnMap1 = nullptr;
    GameObject* BtnMap2 = nullptr;
    GameObject* BtnMap3 = nullptr;
    GameObject* lockMap2 = nullptr;
    GameObject* lockMap3 = nullptr;
    GameObject* MissionMap1 = nullptr;
    GameObject* MissionMap2 = nullptr;
    GameObject* MissionMap3 = nullptr;
    GameObject* btnBack = nullptr;
    GameObject* btnBackToMission = nullptr;
    GameObject* BattleUI = nullptr;
    GameObject* LoadingUI = nullptr;
    Label* txtMapName = nullptr;
    // Whether the home was opened in zombie mode (closing returns to the home screen).
    bool isZombieMode = false;
    GameObject* HomeUI = nullptr;

    void OnClickOpenMap1() { OpenMap(1); }
    void OnClickOpenMap2() { OpenMap(2); }
    void OnClickOpenMap3() { OpenMap(3); }
    void OnClickBackToMission();
    void OnClickClose();
    // True when the loading screen was started for the mission.
    bool OnClickOpenMission(std::int32_t missionId);

    bool IsMapUnlocked(int map) const;
    void Start() override;

private:
    void ReadProgress();
    void OpenMap(int map);
    void ShowMapList(int map);
    void DrawRows(int map);
    GameObject* MapList(int map) const;
    std::vector<MissionItemController*> Rows(int map) const;
    GameObject* Named(GameObject*& field, std::string_view name);
};

}  // namespace sf
