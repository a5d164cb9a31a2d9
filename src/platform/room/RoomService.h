// The room service as the game sees it: connect with a game version, the lobby and
// its room list, rooms with options and properties, players with properties, a
// nickname and a team, the master client, network view ids, remote calls by name to
// receiver groups, buffered-call removal, per-view state streams, and reports.
// Everything is called and reported on the main thread. Room traffic (remote calls,
// state updates, property changes, players entering or leaving, master changes) is
// delivered in arrival order; while delivery is paused it is held, and resuming
// delivers all of it, in order, from the next main-thread turn on. Connection reports
// (connected, lobby, joined, failures, left, disconnected) are never held.
// Operations return false (and log why) when the client is not in a state to send them.
#pragma once

#include <string>
#include <vector>

#include "base/Log.h"
#include "platform/room/RoomServiceListener.h"
#include "platform/room/RoomTypes.h"

namespace sf {

enum class RoomClientState {
    Disconnected,
    Connecting,
    ConnectedToMaster,
    JoiningLobby,
    InLobby,
    Joining,
    InRoom,
    Leaving
};

const char* DescribeRoomClientState(RoomClientState state);

class RoomService {
public:
    virtual ~RoomService() = default;

    // ---- Connection
    // Starts connecting; false unless disconnected. With `autoJoinLobby` the lobby is
    // joined as soon as the server accepts the version.
    virtual bool Connect(const std::string& gameVersion, bool autoJoinLobby) = 0;
    // Closes the connection; OnDisconnected(ClientRequested) follows.
    virtual void Disconnect() = 0;
    virtual RoomClientState State() const = 0;
    bool IsConnected() const {
        return State() != RoomClientState::Disconnected && State() != RoomClientState::Connecting;
    }
    bool IsInRoom() const { return State() == RoomClientState::InRoom; }
    virtual bool JoinLobby() = 0;
    virtual const std::vector<RoomListEntry>& RoomList() const = 0;

    // ---- Rooms
    virtual bool CreateRoom(const std::string& name, const RoomOptions& options,
                            const ValueMap& properties) = 0;
    // Rejoins the same player slot when this client dropped out of that room.
    virtual bool JoinRoom(const std::string& name) = 0;
    // `expectedMaxPlayers` 0 accepts any maximum.
    virtual bool JoinRandomRoom(const ValueMap& expectedProperties, int expectedMaxPlayers) = 0;
    virtual bool LeaveRoom() = 0;
    // Null outside a room.
    virtual const RoomInfo* CurrentRoom() const = 0;
    // Merges into the room's properties; Null values delete keys. Applied locally at once.
    virtual bool SetRoomProperties(const ValueMap& changes) = 0;
    // Master client only.
    virtual bool SetRoomOpen(bool isOpen, bool isVisible) = 0;

    // ---- Players
    virtual std::int32_t LocalActorNumber() const = 0;
    virtual bool IsMasterClient() const = 0;
    virtual const RoomPlayer* FindPlayer(std::int32_t actorNumber) const = 0;
    virtual void SetNickname(const std::string& nickname) = 0;
    virtual const std::string& Nickname() const = 0;
    // The local player's properties; kept and sent with the next join outside a room.
    virtual bool SetLocalPlayerProperties(const ValueMap& changes) = 0;
    virtual const ValueMap& LocalPlayerProperties() const = 0;
    bool SetTeam(RoomTeam team) {
        return SetLocalPlayerProperties({{kTeamPropertyKey, Value(static_cast<int>(team))}});
    }

    // ---- Network views and remote calls
    // A fresh view id of the local player (0 outside a room or when all are in use).
    virtual std::int32_t AllocateViewId() = 0;
    virtual void ReleaseViewId(std::int32_t viewId) = 0;
    virtual void RegisterView(std::int32_t viewId, RoomViewHandlers handlers) = 0;
    virtual void UnregisterView(std::int32_t viewId) = 0;
    // All and AllBuffered run on the local view at once, before the call is sent.
    virtual bool SendRemoteCall(std::int32_t viewId, const std::string& name, ReceiverGroup receivers,
                                ValueList args) = 0;
    // Removes every buffered call the local player has sent.
    virtual bool RemoveOwnBufferedCalls() = 0;

    // ---- Delivery
    virtual void PauseDelivery() = 0;
    virtual void ResumeDelivery() = 0;
    virtual bool IsDeliveryPaused() const = 0;

    // ---- Reports
    virtual void AddListener(RoomServiceListener* listener) = 0;
    virtual void RemoveListener(RoomServiceListener* listener) = 0;

    // Called once per frame: sends the owned views' state updates when due.
    virtual void Tick(double nowSeconds) = 0;
    // The least severe of the service's own log lines that are written.
    virtual void SetLogLevel(LogLevel level) = 0;
};

}  // namespace sf
