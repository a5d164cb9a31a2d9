#include "match/FriendRoomPanel.h"

#include <functional>
#include <utility>

#include "match/BattleMaps.h"
#include "match/GameController.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "session/GameMaster.h"
#include "session/Localize.h"

namespace sf {
namespace {

// Caption labels of the panel file and their text keys.
constexpr std::pair<const char*, const char*> kCaptions[] = {
    {"txtSelectTeamTitle", "FRIEND_ROOM_PICK_TEAM"},
    {"btnSelectTeam1Label", "FRIEND_ROOM_TEAM_1"},
    {"btnSelectTeam2Label", "FRIEND_ROOM_TEAM_2"},
    {"UITeam1AtFriendDrovikLabel", "FRIEND_ROOM_TEAM_1"},
    {"UITeam2AtFriendDrovikLabel", "FRIEND_ROOM_TEAM_2"},
    {"txtWaitTitle", "FRIEND_ROOM_WAITING"},
    {"lblRooomIdOnWait", "FRIEND_ROOM_KEY"},
    {"lblRooomIdInGame", "FRIEND_ROOM_KEY"},
    {"txtTeamAHeader", "FRIEND_ROOM_YOUR_TEAM"},
    {"txtTeamBHeader", "FRIEND_ROOM_OTHER_TEAM"},
    {"txtResultTeamAHeader", "FRIEND_ROOM_YOUR_TEAM"},
    {"txtResultTeamBHeader", "FRIEND_ROOM_OTHER_TEAM"},
    {"txtResultKillsCaption", "FRIEND_ROOM_KILLS"},
    {"btnStartFriendDrovikLabel", "FRIEND_ROOM_START"},
    {"btnExitFriendWaitLabel", "FRIEND_ROOM_LEAVE"},
    {"btnLeaveFriendRoomLabel", "FRIEND_ROOM_LEAVE"},
    {"TitleAWinL", "FRIEND_ROOM_VICTORY"},
    {"TitleALoseL", "FRIEND_ROOM_DEFEAT"},
    {"TitleASpawL", "FRIEND_ROOM_DRAW"},
};

}  // namespace

void FriendRoomPanel::Awake() {
    if (GameMaster::BattleMode() != kBattleModeFriendRoom) return;
    if (!engine().Find("FriendRoom", true)) engine().Instantiate(kPanelTemplate, {}, Quaternion::Identity());
    BindButtons();
    ShowCaptions();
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
        button->onClick.AddListener([action = action] {
            if (GameController* controller = GameController::staticScript) action(*controller);
        });
    }
}

void FriendRoomPanel::ShowCaptions() {
    for (const auto& [name, key] : kCaptions) {
        GameObject* object = engine().Find(name, true);
        if (Label* label = object ? object->GetComponent<Label>() : nullptr)
            label->SetText(Localize::translate(key));
    }
}

}  // namespace sf
