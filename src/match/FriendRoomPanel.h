// The friend room's panels in the match scene ("UI/Match/FriendRoom": the team
// pick, the waiting panel with both teams, the result and the room key on the HUD),
// made only in a friend room. It wires the panels' buttons to the match controller;
// the captions are the file's Localize keys, and what the panels show is the controller's.
#pragma once

#include "platform/engine/Component.h"

namespace sf {

class FriendRoomPanel : public Component {
public:
    static constexpr const char* kPanelTemplate = "UI/Match/FriendRoom";

    void Awake() override;

private:
    void BindButtons();
};

}  // namespace sf
