// One row of the mission board: its mission id, its title and three star
// places. Drawn locked (button off, title grey, no stars) until the mission is
// unlocked; unlocked it shows its best stars over empty places.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Component.h"

namespace sf {

class Button;
class Label;
class MissionController;

class MissionItemController : public Component {
public:
    std::int32_t missionId = 0;
    MissionController* scriptMissionController = nullptr;
    Label* missionName = nullptr;
    Button* button = nullptr;
    GameObject* star1 = nullptr;
    GameObject* star2 = nullptr;
    GameObject* star3 = nullptr;
    GameObject* starBg1 = nullptr;
    GameObject* starBg2 = nullptr;
    GameObject* starBg3 = nullptr;

    bool IsLocked() const { return isLocked; }

    void FillInfo(std::int32_t unlockId, std::int32_t score, const std::string& mapId);
    void OnClickPlayMission();

    void Awake() override;

private:
    void FindParts();

    bool isLocked = true;
};

}  // namespace sf
