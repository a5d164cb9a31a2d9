// The combatants' network on the room service: views are the room service's
// network views, and a view is this device's when its id falls in the local
// player's block of view ids.
#pragma once

#include "combat/CombatNetwork.h"
#include "platform/room/RoomService.h"

namespace sf {

class RoomCombatNetwork : public CombatNetwork {
public:
    explicit RoomCombatNetwork(RoomService& room) : room(room) {}

    bool IsMine(std::int32_t viewId) const override;
    void RegisterView(std::int32_t viewId, RemoteCallHandler handler, ViewStream stream = {}) override;
    void UnregisterView(std::int32_t viewId) override;
    bool SendCall(std::int32_t viewId, const std::string& name, ReceiverGroup receivers,
                  ValueList args) override;
    bool RemoveOwnBufferedCalls() override;

private:
    RoomService& room;
};

}  // namespace sf
