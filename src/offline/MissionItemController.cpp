#include "offline/MissionItemController.h"

#include "offline/MissionController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "session/Localize.h"

namespace sf {
namespace {

void Show(GameObject* object, bool isShown) {
    if (object) object->SetActive(isShown);
}

GameObject* Child(Transform& row, const char* name) {
    Transform* found = row.Find(name);
    return found ? &found->gameObject() : nullptr;
}

// "Mission 3" in the loaded language: the row's place in its map is the id's last two digits.
std::string MissionNumberText(std::int32_t missionId) {
    std::string text = Localize::translate("MISSION_NUMBER");
    const std::size_t at = text.find("{0}");
    const std::string number = std::to_string(missionId % 100);
    return at == std::string::npos ? text + " " + number : text.replace(at, 3, number);
}

}  // namespace

void MissionItemController::FindParts() {
    // Parts not set on the row are its children of the usual names.
    Transform& row = transform();
    if (!button) button = GetComponentInChildren<Button>(true);
    if (!missionName) missionName = GetComponentInChildren<Label>(true);
    GameObject** places[] = {&star1, &star2, &star3, &starBg1, &starBg2, &starBg3};
    const char* names[] = {"star1", "star2", "star3", "starBg1", "starBg2", "starBg3"};
    for (int i = 0; i < 6; ++i) {
        if (!*places[i]) *places[i] = Child(row, names[i]);
    }
}

void MissionItemController::Awake() {
    FindParts();
    if (button) button->onClick.AddListener([this] { OnClickPlayMission(); });
}

void MissionItemController::FillInfo(std::int32_t unlockId, std::int32_t score, const std::string& mapId) {
    (void)mapId;
    // The board draws every map's rows when it starts, before a hidden map's rows have woken.
    FindParts();
    if (missionName) missionName->SetText(MissionNumberText(missionId));
    isLocked = unlockId < missionId;
    if (isLocked) {
        if (button) button->interactable = false;
        if (missionName) missionName->color = Color{0.5f, 0.5f, 0.5f, 1};
        for (GameObject* place : {star1, star2, star3, starBg1, starBg2, starBg3}) Show(place, false);
        return;
    }
    if (button) button->interactable = true;
    if (missionName) missionName->color = Color{1, 1, 1, 1};
    if (score < 0 || score > 3) return;  // unknown scores leave the stars as they are
    Show(star1, score >= 1);
    Show(star2, score >= 2);
    Show(star3, score >= 3);
    Show(starBg1, false);
    Show(starBg2, score == 1);
    Show(starBg3, score == 1 || score == 2);
}

void MissionItemController::OnClickPlayMission() {
    if (isLocked) return;
    if (scriptMissionController) scriptMissionController->OnClickOpenMission(missionId);
}

}  // namespace sf
