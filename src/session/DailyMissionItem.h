// One row of the daily mission board: icon, text with progress, the three rewards
// and the go / claim / claimed buttons, for one mission of the day's set. Its
// widgets are the descendants named like its fields; a row without them keeps the
// same state, so the board works headless too. A row with a `txtProgress` label
// shows the progress there, in red or lime, and the bare text in `txtDesc`; one
// without it gets the whole text with its colour tags in `txtDesc`.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Component.h"

namespace sf {

class Button;
class Image;
class Label;

class DailyMissionItem : public Component {
public:
    void Awake() override { Bind(); }

    // Shows the mission; a mission in progress whose value has reached the target
    // is stored as completed and shows its claim button.
    void FillData(std::int32_t id, std::int32_t state, std::int32_t target, std::int32_t value);
    // Re-reads the mission from the hub and shows it again; returns the state shown.
    std::int32_t UpdateData();
    void UpdateAfterClaim();

    void OnClickClaim();
    void OnClickDoMission();

    std::int32_t missionId = 0;
    std::int32_t missionTarget = 0;
    std::int32_t shownState = 0;
    std::string description;

    Image* imgIcon = nullptr;
    Label* txtDesc = nullptr;
    Label* txtProgress = nullptr;
    Label* txtBonusActivity = nullptr;
    Label* txtBonusCoin = nullptr;
    Label* txtBonusExp = nullptr;
    Button* btnGo = nullptr;
    Button* btnClaim = nullptr;
    Button* btnClaimed = nullptr;

private:
    void Bind();
    void Show(std::int32_t state, std::int32_t value);
    void ShowButtons(std::int32_t state);

    bool isBound = false;
};

}  // namespace sf
