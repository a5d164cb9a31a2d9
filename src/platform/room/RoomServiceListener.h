// The reports of the room service, as callbacks a component subscribes to with
// RoomService::AddListener. Every report runs on the main thread; override what you need.
#pragma once

#include <string>
#include <vector>

#include "platform/room/RoomTypes.h"

namespace sf {

class RoomServiceListener {
public:
    virtual ~RoomServiceListener() = default;

    virtual void OnConnectedToMaster() {}
    virtual void OnJoinedLobby() {}
    virtual void OnRoomListUpdate(const std::vector<RoomListEntry>& rooms) { (void)rooms; }
    // Before OnJoinedRoom when this client made the room.
    virtual void OnCreatedRoom() {}
    virtual void OnJoinedRoom() {}
    virtual void OnCreateRoomFailed(RoomErrorCode code, const std::string& message) {
        (void)code, (void)message;
    }
    virtual void OnJoinRoomFailed(RoomErrorCode code, const std::string& message) {
        (void)code, (void)message;
    }
    virtual void OnJoinRandomFailed(RoomErrorCode code, const std::string& message) {
        (void)code, (void)message;
    }
    virtual void OnLeftRoom() {}
    // ConnectFailed when no connection was made; ConnectionLost when it dropped.
    virtual void OnDisconnected(DisconnectCause cause) { (void)cause; }

    virtual void OnPlayerEnteredRoom(const RoomPlayer& player) { (void)player; }
    // `player.isInactive` tells a dropped player (who may rejoin) from one who left.
    virtual void OnPlayerLeftRoom(const RoomPlayer& player) { (void)player; }
    virtual void OnMasterClientSwitched(const RoomPlayer& newMaster) { (void)newMaster; }
    virtual void OnRoomPropertiesUpdate(const ValueMap& changes) { (void)changes; }
    virtual void OnPlayerPropertiesUpdate(const RoomPlayer& player, const ValueMap& changes) {
        (void)player, (void)changes;
    }
};

}  // namespace sf
