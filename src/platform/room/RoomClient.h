// The room service client: the protocol state machine, the local copy of the room,
// view ids, remote-call and state-stream dispatch to views, paused delivery and the
// reports, over any RoomConnection. EnetRoomClient and InProcessRoomClient are this
// class with their connection.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/Log.h"
#include "platform/room/RoomConnection.h"
#include "platform/room/RoomService.h"

namespace sf {

struct RoomClientSettings {
    std::string appId = "squadfall";
};

class RoomClient : public RoomService {
public:
    // Takes sole ownership of the connection, which must not be null because connection()
    // dereferences it unchecked. The default settings let a caller pass only a connection and a
    // poster.
    RoomClient(std::unique_ptr<RoomConnection> connection, PostToMainThread post,
               RoomClientSettings settings = {});
    ~RoomClient() override;
    RoomClient(const RoomClient&) = delete;
    RoomClient& operator=(const RoomClient&) = delete;

    bool Connect(const std::string& gameVersion, bool autoJoinLobby) override;
    void Disconnect() override;
    // IsConnected and IsInRoom in the base class are computed from this value, while CurrentRoom
    // and LocalActorNumber look at `room`. Code that changes one has to keep the other in step.
    RoomClientState State() const override { return state; }
    bool JoinLobby() override;
    // Returns the live list, not a snapshot, so copy it before keeping entries across a later list
    // update.
    const std::vector<RoomListEntry>& RoomList() const override { return roomList; }

    bool CreateRoom(const std::string& name, const RoomOptions& options, const ValueMap& properties) override;
    bool JoinRoom(const std::string& name) override;
    bool JoinRandomRoom(const ValueMap& expectedProperties, int expectedMaxPlayers) override;
    bool LeaveRoom() override;
    // The pointer leads into the optional itself and dangles once `room` is reset, so fetch it
    // again rather than storing it.
    const RoomInfo* CurrentRoom() const override { return room ? &*room : nullptr; }
    bool SetRoomProperties(const ValueMap& changes) override;
    bool SetRoomOpen(bool isOpen, bool isVisible) override;

    std::int32_t LocalActorNumber() const override { return room ? room->localActorNumber : 0; }
    bool IsMasterClient() const override;
    const RoomPlayer* FindPlayer(std::int32_t actorNumber) const override;
    void SetNickname(const std::string& nickname) override;
    const std::string& Nickname() const override { return nickname; }
    bool SetLocalPlayerProperties(const ValueMap& changes) override;
    const ValueMap& LocalPlayerProperties() const override { return localProperties; }

    std::int32_t AllocateViewId() override;
    void ReleaseViewId(std::int32_t viewId) override;
    void RegisterView(std::int32_t viewId, RoomViewHandlers handlers) override;
    void UnregisterView(std::int32_t viewId) override;
    bool SendRemoteCall(std::int32_t viewId, const std::string& name, ReceiverGroup receivers,
                        ValueList args) override;
    bool RemoveOwnBufferedCalls() override;

    // Only raises the flag. Messages already in `held` stay there in order until delivery resumes.
    void PauseDelivery() override { isPaused = true; }
    void ResumeDelivery() override;
    bool IsDeliveryPaused() const override { return isPaused; }

    void AddListener(RoomServiceListener* listener) override;
    void RemoveListener(RoomServiceListener* listener) override;

    void Tick(double nowSeconds) override;
    void SetLogLevel(LogLevel level) override { logLevel = level; }

    // Held room traffic waiting for delivery to resume.
    std::size_t heldMessageCount() const { return held.size(); }

protected:
    // Const on purpose for derived classes: Open, Send, Close and Redirect are all non-const, so a
    // subclass can inspect its connection through this but not drive it.
    const RoomConnection& connection() const { return *connectionValue; }

private:
    void HandleOpened();
    // Taken by value, so a message that must wait can be moved into `held` instead of copied.
    void HandleMessage(ServerMessage message);
    void HandleClosed(DisconnectCause cause);

    // Connection-level messages, never held.
    void Handle(const ConnectResponse& message);
    void Handle(const LobbyJoinedEvent& message);
    void Handle(const RoomListEvent& message);
    void Handle(const RoomJoinedEvent& message);
    void Handle(const OperationFailedEvent& message);
    void Handle(const LeftRoomEvent& message);
    void Handle(const DisconnectNoticeEvent& message);
    void Handle(const RemoteCallRefusedEvent& message);
    void Handle(const RoomRedirectEvent& message);
    // Room traffic, held while paused.
    void Deliver(const ServerMessage& message);
    void DeliverHeld();

    bool Require(RoomClientState expected, const char* operation) const;
    bool RequireRoom(const char* operation) const;
    void ApplyToLocalPlayer(const ValueMap& changes);
    void LeaveRoomState();
    void Send(const ClientMessage& message);
    void SendJoinAfterRedirect();
    void FailJoin(RoomErrorCode code, const std::string& text);
    void Note(LogLevel level, const std::string& line) const;
    template <class Call>
    void Report(Call call);

    std::unique_ptr<RoomConnection> connectionValue;
    PostToMainThread post;
    RoomClientSettings settings;
    // Shared so that it can outlive the client. Work queued through `post` may run after
    // destruction, when a captured copy of this pointer can still be read but `this` cannot.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    RoomClientState state = RoomClientState::Disconnected;
    RoomClientState stateBeforeJoin = RoomClientState::ConnectedToMaster;
    std::string gameVersion;
    // Kept because Connect only starts the connection; the lobby join has to wait until the server
    // accepts the version.
    bool autoJoinLobby = false;
    std::uint64_t sessionNumber = 0;
    DisconnectCause noticedCause = DisconnectCause::None;
    std::vector<RoomListEntry> roomList;
    std::optional<RoomInfo> room;
    std::string nickname;
    // Stored outside `room`, so the properties exist without a room and survive its reset, ready
    // for the next join.
    ValueMap localProperties;
    // The slot of the room this client was last in, for a rejoin after a drop.
    std::string lastRoomName;
    // Belongs to `lastRoomName`; the two must change together, or a token would be paired with the
    // wrong room.
    std::uint64_t lastRejoinToken = 0;
    // The join under way, as the game asked for it, for a redirect to another loop and
    // for the failure the game is told of.
    RoomOperation joinOperation = RoomOperation::JoinRoom;
    // Kept as a member because a redirect closes the connection and opens another, and the request
    // has to be sent again there.
    CreateRoomRequest pendingCreate;
    std::string redirectedRoom;
    bool isRedirecting = false;

    // Holds one set of handlers per view id. It is separate from `allocatedViewIds` since views of
    // other players are registered here too, under ids this client did not allocate.
    std::map<std::int32_t, RoomViewHandlers> views;
    std::set<std::int32_t> allocatedViewIds;
    // Starts at 1; AllocateViewId reserves 0 for failure.
    std::int32_t nextViewSlot = 1;
    double nextStreamTime = 0;

    LogLevel logLevel = LogLevel::Info;
    bool isPaused = false;
    // Remembers that a drain is already queued: resume, pause and resume within one main-thread
    // turn then need one posted drain, not two.
    bool isDrainPosted = false;
    // Oldest message at the front. New room traffic must join the back while anything is still
    // waiting, even after `isPaused` is cleared, or it would overtake earlier messages.
    std::deque<ServerMessage> held;
    // Not owned; a listener must be removed before it is destroyed.
    std::vector<RoomServiceListener*> listeners;
};

}  // namespace sf
