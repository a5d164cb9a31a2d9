/*
 * Ensures the friend room panel exists in friend room mode and wires its buttons to the game
 * controller.
 */
#include "match/FriendRoomPanel.h"

#include <functional>
#include <utility>

#include "match/BattleMaps.h"
#include "match/GameController.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "session/GameMaster.h"

namespace sf {
void FriendRoomPanel::Awake() {
    if (GameMaster::BattleMode() != kBattleModeFriendRoom) return;
    // The panel is created only when absent, and before binding, because the buttons are looked up
    // by name and missing ones are skipped.
    if (!engine().Find("FriendRoom", true)) engine().Instantiate(kPanelTemplate, {}, Quaternion::Identity());
    BindButtons();
}

void FriendRoomPanel::BindButtons() {
    const std::pair<const char*, std::function<void(GameController&)>> actions[] = {
        {"btnSelectTeam1", [](GameController& c) { c.OnClickSelectTeam1(); }},
        {"btnSelectTeam2", [](GameController& c) { c.OnClickSelectTeam2(); }},
        {"btnStartFriendDrovik", [](GameController& c) { c.OnClickStartFriendDrovik(); }},
        {"btnExitFriendWait", [](GameController& c) { c.OnClickExit(); }},
        {"btnLeaveFriendRoom", [](GameController& c) { c.OnClickExit(); }},
    };
    for (const auto& [name, action] : actions) {
        GameObject* object = engine().Find(name, true);
        Button* button = object ? object->GetComponent<Button>() : nullptr;
        if (!button) continue;
        // The action is copied into the listener because the table is a local that ends with this
        // method. The controller is looked up at each click, so a click without one does nothing.
        button->onClick.AddListener([action = action] {
            if (GameController* controller = GameController::staticScript) action(*controller);
        });
    }
}

}  // namespace sf
