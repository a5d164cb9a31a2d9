/*
 * Each call is passed straight to the room service; the one decision made here is ownership,
 * worked out from the view id.
 */
#include "combat/RoomCombatNetwork.h"

namespace sf {

bool RoomCombatNetwork::IsMine(std::int32_t viewId) const {
    const std::int32_t actor = room.LocalActorNumber();
    // The test for a number above 0 keeps an unnumbered local player from owning the ids below
    // kViewIdsPerPlayer, which divide to 0.
    return actor > 0 && viewId / kViewIdsPerPlayer == actor;
}

void RoomCombatNetwork::RegisterView(std::int32_t viewId, RemoteCallHandler handler, ViewStream stream) {
    RoomViewHandlers handlers;
    handlers.onCall = std::move(handler);
    handlers.writeState = std::move(stream.write);
    handlers.readState = std::move(stream.read);
    room.RegisterView(viewId, std::move(handlers));
}

void RoomCombatNetwork::UnregisterView(std::int32_t viewId) { room.UnregisterView(viewId); }

bool RoomCombatNetwork::SendCall(std::int32_t viewId, const std::string& name, ReceiverGroup receivers,
                                 ValueList args) {
    return room.SendRemoteCall(viewId, name, receivers, std::move(args));
}

bool RoomCombatNetwork::RemoveOwnBufferedCalls() { return room.RemoveOwnBufferedCalls(); }

}  // namespace sf
