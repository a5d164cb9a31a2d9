/*
 * Keeps one player's session with the room service as a state machine. A request checks the state,
 * moves it on and sends; the answer returns through HandleMessage, where a Handle overload
 * completes the step and Report tells the listeners. Room traffic goes to Deliver instead, which
 * updates the room copy and calls view handlers, or waits in `held` while delivery is paused.
 * There are no locks: the code relies on callbacks, posts and calls sharing the main thread.
 */
#include "platform/room/RoomClient.h"

#include <algorithm>

#include "base/Log.h"

namespace sf {
namespace {

// Null deletes; everything else is set.
void MergeValues(ValueMap& target, const ValueMap& changes) {
    // Keys not named in the changes stay: {a:1, b:2} merged with {a:null, c:3} gives {b:2, c:3}.
    for (const auto& [key, value] : changes) {
        if (value.IsNull()) {
            target.erase(key);
        } else {
            target[key] = value;
        }
    }
}

// These messages are handled at once, even while delivery is paused; the others are room traffic
// and may be held. The list must match the one in HandleMessage: a type named only here would be
// swallowed without a word.
bool IsConnectionMessage(const ServerMessage& message) {
    return std::holds_alternative<ConnectResponse>(message) ||
           std::holds_alternative<LobbyJoinedEvent>(message) ||
           std::holds_alternative<RoomListEvent>(message) ||
           std::holds_alternative<RoomJoinedEvent>(message) ||
           std::holds_alternative<OperationFailedEvent>(message) ||
           std::holds_alternative<LeftRoomEvent>(message) ||
           std::holds_alternative<DisconnectNoticeEvent>(message) ||
           std::holds_alternative<RemoteCallRefusedEvent>(message) ||
           std::holds_alternative<RoomRedirectEvent>(message);
}

// Whether a player is the local one is worked out here by comparing actor numbers.
RoomPlayer PlayerFrom(const PlayerRecord& record, std::int32_t localActor) {
    return RoomPlayer{record.actorNumber, record.nickname, record.properties,
                      record.actorNumber == localActor, record.isInactive};
}

}  // namespace

// The wording completes log lines such as "cannot join a room while in the lobby".
const char* DescribeRoomClientState(RoomClientState state) {
    switch (state) {
        case RoomClientState::Disconnected:
            return "disconnected";
        case RoomClientState::Connecting:
            return "connecting";
        case RoomClientState::ConnectedToMaster:
            return "connected";
        case RoomClientState::JoiningLobby:
            return "joining the lobby";
        case RoomClientState::InLobby:
            return "in the lobby";
        case RoomClientState::Joining:
            return "joining a room";
        case RoomClientState::InRoom:
            return "in a room";
        case RoomClientState::Leaving:
            return "leaving a room";
    }
    return "unknown";
}

// Only takes ownership of the connection; nothing is opened until Connect.
RoomClient::RoomClient(std::unique_ptr<RoomConnection> connectionIn, PostToMainThread postIn,
                       RoomClientSettings settingsIn)
    : connectionValue(std::move(connectionIn)), post(std::move(postIn)), settings(std::move(settingsIn)) {}

// Posts made by Disconnect and ResumeDelivery hold a plain pointer to this object and test `alive`
// before using it. Close then silences the connection's callbacks, which capture the same pointer.
RoomClient::~RoomClient() {
    *alive = false;
    connectionValue->Close();
}

// ---- Connection

bool RoomClient::Connect(const std::string& version, bool autoJoin) {
    // Each session starts from Disconnected, so a second Connect cannot replace a live connection.
    if (state != RoomClientState::Disconnected) {
        Note(LogLevel::Warning, std::string("Room service: connect while ") + DescribeRoomClientState(state));
        return false;
    }
    gameVersion = version;
    autoJoinLobby = autoJoin;
    // A notice from an earlier session must not explain the end of this one.
    noticedCause = DisconnectCause::None;
    state = RoomClientState::Connecting;
    // Makes a disconnect report still queued from the previous session stale.
    ++sessionNumber;
    connectionValue->Open({[this] { HandleOpened(); },
                           [this](ServerMessage message) { HandleMessage(std::move(message)); },
                           [this](DisconnectCause cause) { HandleClosed(cause); }});
    return true;
}

// Close silences the callbacks, so HandleClosed will not run and the report has to be made here.
// The last room's name and token are kept, so a later JoinRoom can ask for the same slot.
void RoomClient::Disconnect() {
    if (state == RoomClientState::Disconnected) return;
    connectionValue->Close();
    LeaveRoomState();
    state = RoomClientState::Disconnected;
    // Reported on the next turn, and only if no new connection has started since.
    post([weak = std::weak_ptr<bool>(alive), this, session = sessionNumber] {
        // If session 4 is disconnected and Connect starts session 5 before this runs, 4 no longer
        // matches and the listeners are not told.
        const auto isAlive = weak.lock();
        if (!isAlive || !*isAlive || session != sessionNumber) return;
        Report(
            [](RoomServiceListener& listener) { listener.OnDisconnected(DisconnectCause::ClientRequested); });
    });
}

// Runs after the first opening and again after a redirect. In both cases the server's
// ConnectResponse decides what follows.
void RoomClient::HandleOpened() { Send(ConnectRequest{settings.appId, gameVersion}); }

// Reached when the connection ends by itself, not through Disconnect. The server's earlier notice
// is preferred over the transport's cause. Without one, any end while still connecting counts as
// ConnectFailed: ConnectionLost in that state is reported as ConnectFailed.
void RoomClient::HandleClosed(DisconnectCause cause) {
    if (state == RoomClientState::Disconnected) return;
    DisconnectCause reported = noticedCause != DisconnectCause::None ? noticedCause : cause;
    if (state == RoomClientState::Connecting && noticedCause == DisconnectCause::None) {
        reported = DisconnectCause::ConnectFailed;
    }
    Note(LogLevel::Warning,
         std::string("Room service: disconnected (") + DescribeDisconnectCause(reported) + ")");
    // Room and state are settled before the report, so a listener may call Connect from
    // OnDisconnected.
    LeaveRoomState();
    state = RoomClientState::Disconnected;
    Report([reported](RoomServiceListener& listener) { listener.OnDisconnected(reported); });
}

void RoomClient::HandleMessage(ServerMessage message) {
    if (IsConnectionMessage(message)) {
        std::visit(
            [this](const auto& body) {
                using Body = std::decay_t<decltype(body)>;
                // The visitor is compiled for each message type, so the test keeps types without a
                // Handle overload from breaking the build.
                if constexpr (std::is_same_v<Body, ConnectResponse> ||
                              std::is_same_v<Body, LobbyJoinedEvent> || std::is_same_v<Body, RoomListEvent> ||
                              std::is_same_v<Body, RoomJoinedEvent> ||
                              std::is_same_v<Body, OperationFailedEvent> ||
                              std::is_same_v<Body, LeftRoomEvent> ||
                              std::is_same_v<Body, DisconnectNoticeEvent> ||
                              std::is_same_v<Body, RemoteCallRefusedEvent> ||
                              std::is_same_v<Body, RoomRedirectEvent>) {
                    Handle(body);
                }
            },
            message);
        return;
    }
    if (!room) return;  // traffic of a room this client has already left
    // Held messages may still be waiting for their drain after delivery resumes. A new message has
    // to queue behind them or it would overtake them.
    if (isPaused || !held.empty()) {
        held.push_back(std::move(message));
        return;
    }
    Deliver(message);
}

// Answers either the first connection or the one made for a redirect. In the redirect case the
// state stays Joining and the listeners hear no second OnConnectedToMaster.
void RoomClient::Handle(const ConnectResponse& message) {
    if (isRedirecting && state == RoomClientState::Joining) {
        isRedirecting = false;
        if (!message.isAccepted) {
            Note(LogLevel::Error, "Room service: the room's loop refused the connection: " + message.reason);
            // Close prevents any onClosed callback, so the state change and the report are made
            // here.
            connectionValue->Close();
            LeaveRoomState();
            state = RoomClientState::Disconnected;
            const DisconnectCause cause =
                message.refusal == DisconnectCause::None ? DisconnectCause::ConnectFailed : message.refusal;
            Report([cause](RoomServiceListener& listener) { listener.OnDisconnected(cause); });
            return;
        }
        SendJoinAfterRedirect();
        return;
    }
    // An answer that no longer fits the state is ignored.
    if (state != RoomClientState::Connecting) return;
    if (!message.isAccepted) {
        Note(LogLevel::Error, "Room service: connection refused: " + message.reason);
        connectionValue->Close();
        state = RoomClientState::Disconnected;
        const DisconnectCause cause =
            message.refusal == DisconnectCause::None ? DisconnectCause::ConnectFailed : message.refusal;
        Report([cause](RoomServiceListener& listener) { listener.OnDisconnected(cause); });
        return;
    }
    state = RoomClientState::ConnectedToMaster;
    Report([](RoomServiceListener& listener) { listener.OnConnectedToMaster(); });
    // The state is tested again because a listener may have started a join or disconnected during
    // the report.
    if (autoJoinLobby && state == RoomClientState::ConnectedToMaster) JoinLobby();
}

// True means only that the request was sent; the outcome arrives as OnJoinedLobby.
bool RoomClient::JoinLobby() {
    if (!Require(RoomClientState::ConnectedToMaster, "join the lobby")) return false;
    state = RoomClientState::JoiningLobby;
    Send(JoinLobbyRequest{});
    return true;
}

void RoomClient::Handle(const LobbyJoinedEvent&) {
    // After a redirect the lobby is asked for again while the state is Joining. That answer stops
    // here, so the game does not get a second OnJoinedLobby.
    if (state != RoomClientState::JoiningLobby) return;
    state = RoomClientState::InLobby;
    Report([](RoomServiceListener& listener) { listener.OnJoinedLobby(); });
}

void RoomClient::Handle(const RoomListEvent& message) {
    // The new list replaces the old one whole and is accepted in any state.
    roomList = message.rooms;
    Report([this](RoomServiceListener& listener) { listener.OnRoomListUpdate(roomList); });
}

// Only remembers the cause; HandleClosed reports it once the connection really ends.
void RoomClient::Handle(const DisconnectNoticeEvent& message) {
    noticedCause = message.cause;
    Note(LogLevel::Warning, "Room service: the server closes the connection: " + message.reason);
}

// A refused call is logged only; no listener hears of it.
void RoomClient::Handle(const RemoteCallRefusedEvent& message) {
    Note(LogLevel::Error, "Room service: remote call \"" + message.name + "\" for view " +
                              std::to_string(message.viewId) + " was refused: " + message.reason);
}

// ---- Rooms

bool RoomClient::CreateRoom(const std::string& name, const RoomOptions& options, const ValueMap& properties) {
    // Allowed from the lobby or from the plain connected state. The lobby is tested first so that
    // Require logs its warning only when neither holds.
    if (state != RoomClientState::InLobby && !Require(RoomClientState::ConnectedToMaster, "create a room")) {
        return false;
    }
    // FailJoin returns to this state, so a failed attempt from the lobby ends in the lobby again.
    stateBeforeJoin = state;
    state = RoomClientState::Joining;
    joinOperation = RoomOperation::CreateRoom;
    // Kept as a member because a redirect has to send the same request again to the other loop.
    pendingCreate = CreateRoomRequest{name, options, properties, nickname, localProperties};
    Send(pendingCreate);
    return true;
}

bool RoomClient::JoinRoom(const std::string& name) {
    if (state != RoomClientState::InLobby && !Require(RoomClientState::ConnectedToMaster, "join a room")) {
        return false;
    }
    stateBeforeJoin = state;
    state = RoomClientState::Joining;
    joinOperation = RoomOperation::JoinRoom;
    // The token belongs to one room. After losing the connection in room A, joining A sends its
    // token, while joining B sends 0.
    const std::uint64_t token = name == lastRoomName ? lastRejoinToken : 0;
    Send(JoinRoomRequest{name, nickname, localProperties, token});
    return true;
}

// Sends no rejoin token, since the room is not known yet. If the answer is a redirect, the join
// continues by the name found there.
bool RoomClient::JoinRandomRoom(const ValueMap& expectedProperties, int expectedMaxPlayers) {
    if (state != RoomClientState::InLobby &&
        !Require(RoomClientState::ConnectedToMaster, "join a random room")) {
        return false;
    }
    stateBeforeJoin = state;
    state = RoomClientState::Joining;
    joinOperation = RoomOperation::JoinRandomRoom;
    Send(JoinRandomRoomRequest{expectedProperties, expectedMaxPlayers, nickname, localProperties});
    return true;
}

// Builds the local copy of the room from the server's answer. Room traffic that came earlier was
// dropped by HandleMessage, so this snapshot is the base for later changes.
void RoomClient::Handle(const RoomJoinedEvent& message) {
    if (state != RoomClientState::Joining) return;
    RoomInfo joined;
    joined.name = message.name;
    joined.options = message.options;
    joined.properties = message.properties;
    joined.masterActorNumber = message.masterActorNumber;
    joined.localActorNumber = message.actorNumber;
    for (const PlayerRecord& record : message.players) {
        joined.players.emplace(record.actorNumber, PlayerFrom(record, message.actorNumber));
    }
    // The server's record of the local player wins over the local properties, so both copies start
    // equal.
    if (const auto local = joined.players.find(message.actorNumber); local != joined.players.end()) {
        localProperties = local->second.properties;
    }
    room = std::move(joined);
    isRedirecting = false;
    // Remembered beyond the room's life, so JoinRoom can reclaim the slot after a lost connection.
    lastRoomName = message.name;
    lastRejoinToken = message.rejoinToken;
    // Ids depend on the actor number, so each room starts its own numbering. A stream time of 0
    // lets the first Tick send at once. Registered views are left as they are.
    allocatedViewIds.clear();
    nextViewSlot = 1;
    nextStreamTime = 0;
    state = RoomClientState::InRoom;
    // The room and state are already set, so listeners can use them. The creator hears
    // OnCreatedRoom first and then OnJoinedRoom.
    if (message.isCreated) Report([](RoomServiceListener& listener) { listener.OnCreatedRoom(); });
    Report([](RoomServiceListener& listener) { listener.OnJoinedRoom(); });
}

// The room lives on another loop of the server: the connection moves there and the
// join is asked again, the game sees only the join's own outcome. A random join asks
// for the room the first loop found; if it is gone by then the random join failed.
void RoomClient::Handle(const RoomRedirectEvent& message) {
    if (state != RoomClientState::Joining || isRedirecting) return;
    // After a random join this is the only record of which room to ask for.
    redirectedRoom = message.name;
    isRedirecting = true;
    // On success the new connection opens, HandleOpened introduces the client again and the
    // accepted answer leads to SendJoinAfterRedirect. A connection that cannot move, such as the
    // in-process one, fails the join here.
    if (!connectionValue->Redirect(message.host, message.port)) {
        isRedirecting = false;
        FailJoin(RoomErrorCode::RoomNotFound,
                 "the room is on another server loop, which this connection cannot reach");
    }
}

void RoomClient::SendJoinAfterRedirect() {
    // The new loop has not seen this client in its lobby yet; room lists follow it there.
    if (stateBeforeJoin == RoomClientState::InLobby) Send(JoinLobbyRequest{});
    if (joinOperation == RoomOperation::CreateRoom) {
        // Name and properties may have changed while the connection moved, so the stored request
        // gets the current ones.
        pendingCreate.nickname = nickname;
        pendingCreate.playerProperties = localProperties;
        Send(pendingCreate);
        return;
    }
    // Named and random joins both end here as a join by name, and the rejoin token is again sent
    // only for the last room.
    const std::uint64_t token = redirectedRoom == lastRoomName ? lastRejoinToken : 0;
    Send(JoinRoomRequest{redirectedRoom, nickname, localProperties, token});
}

void RoomClient::Handle(const OperationFailedEvent& message) {
    // Failures are acted on only while a join is pending.
    if (state != RoomClientState::Joining) return;
    FailJoin(message.code, message.message);
}

// Ends a pending join of whichever kind. The state is restored before the report, so a listener
// may try another join from inside its callback.
void RoomClient::FailJoin(RoomErrorCode code, const std::string& text) {
    // After a redirect the connection stays on the room's loop, which serves everything else too.
    state = stateBeforeJoin;
    Note(LogLevel::Warning, std::string("Room service: ") + DescribeErrorCode(code) + ": " + text);
    // The operation selects the callback the game expects for the request it made, even if a
    // redirect turned a random join into a join by name.
    switch (joinOperation) {
        case RoomOperation::CreateRoom:
            Report([&](RoomServiceListener& listener) { listener.OnCreateRoomFailed(code, text); });
            break;
        case RoomOperation::JoinRoom:
            Report([&](RoomServiceListener& listener) { listener.OnJoinRoomFailed(code, text); });
            break;
        case RoomOperation::JoinRandomRoom:
            Report([&](RoomServiceListener& listener) { listener.OnJoinRandomFailed(code, text); });
            break;
    }
}

// The room copy stays until the server confirms, so its traffic is still delivered meanwhile. Tick
// and the requests that need a room already stop, because the state is no longer InRoom.
bool RoomClient::LeaveRoom() {
    if (!RequireRoom("leave the room")) return false;
    state = RoomClientState::Leaving;
    Send(LeaveRoomRequest{});
    return true;
}

void RoomClient::Handle(const LeftRoomEvent&) {
    if (state != RoomClientState::Leaving) return;
    LeaveRoomState();
    // A deliberate leave gives up the slot, so joining the same room later sends no token.
    lastRoomName.clear();
    lastRejoinToken = 0;
    // The client is not put back into the lobby, even if it joined the room from there.
    state = RoomClientState::ConnectedToMaster;
    Report([](RoomServiceListener& listener) { listener.OnLeftRoom(); });
}

// Forgets what belongs to the room but not its name and token, which a rejoin needs. Registered
// views also stay. Callers set the new state themselves, straight afterwards.
void RoomClient::LeaveRoomState() {
    if (!held.empty()) {
        Note(LogLevel::Info,
             "Room service: " + std::to_string(held.size()) + " held messages of the room left were dropped");
    }
    held.clear();
    room.reset();
    allocatedViewIds.clear();
}

bool RoomClient::SetRoomProperties(const ValueMap& changes) {
    if (!RequireRoom("set room properties")) return false;
    // Applied locally at once, so reads after this call see the change. Listeners are not told
    // here, only when the server's change event is delivered.
    MergeValues(room->properties, changes);
    Send(SetRoomPropertiesRequest{changes});
    return true;
}

bool RoomClient::SetRoomOpen(bool isOpen, bool isVisible) {
    if (!RequireRoom("open or close the room")) return false;
    // Unlike room properties, this is reserved for the master, and the local options change only
    // when RoomStateChangedEvent arrives.
    if (!IsMasterClient()) {
        Note(LogLevel::Warning, "Room service: only the master client may open, close or hide the room");
        return false;
    }
    Send(SetRoomStateRequest{isOpen, isVisible});
    return true;
}

// ---- Players

bool RoomClient::IsMasterClient() const { return room && room->masterActorNumber == room->localActorNumber; }

// The pointer leads into the room copy and is good only until that player is removed or the room
// is left. Keep a copy if listeners or handlers may run in between.
const RoomPlayer* RoomClient::FindPlayer(std::int32_t actorNumber) const {
    if (!room) return nullptr;
    const auto found = room->players.find(actorNumber);
    return found == room->players.end() ? nullptr : &found->second;
}

// Works in any state. Outside a room the name is only stored and goes out with the next join
// request.
void RoomClient::SetNickname(const std::string& name) {
    nickname = name;
    if (state != RoomClientState::InRoom) return;
    if (auto local = room->players.find(room->localActorNumber); local != room->players.end()) {
        local->second.nickname = name;
    }
    Send(SetNicknameRequest{name});
}

bool RoomClient::SetLocalPlayerProperties(const ValueMap& changes) {
    // Kept outside the room copy as well, because each join request carries these properties.
    // Changes made before joining are therefore not lost.
    MergeValues(localProperties, changes);
    if (state != RoomClientState::InRoom) return true;
    ApplyToLocalPlayer(changes);
    Send(SetPlayerPropertiesRequest{room->localActorNumber, changes});
    return true;
}

// Needs a room; the caller has already tested for InRoom.
void RoomClient::ApplyToLocalPlayer(const ValueMap& changes) {
    if (auto local = room->players.find(room->localActorNumber); local != room->players.end()) {
        MergeValues(local->second.properties, changes);
    }
}

// ---- Views and remote calls

std::int32_t RoomClient::AllocateViewId() {
    if (!RequireRoom("allocate a view id")) return 0;
    // Each actor has its own block of ids. If a block held 1000, actor 3 would get 3001 to 3999,
    // and Tick would find the owner again by dividing: 3999 / 1000 = 3.
    const std::int32_t base = room->localActorNumber * kViewIdsPerPlayer;
    for (std::int32_t tried = 1; tried < kViewIdsPerPlayer; ++tried) {
        const std::int32_t slot = nextViewSlot;
        // Steps through the slots and wraps to 1, never to 0. With blocks of 1000, slot 5 leads to
        // 6, and 999 leads to 999 % 999 + 1 = 1.
        nextViewSlot = nextViewSlot % (kViewIdsPerPlayer - 1) + 1;
        // The insert fails for an id still in use, and the search goes on with the next slot.
        if (allocatedViewIds.insert(base + slot).second) return base + slot;
    }
    // Each slot has been tried once. Callers must treat 0 as no id.
    Note(LogLevel::Error, "Room service: every view id of the local player is in use");
    return 0;
}

// The search continues from its last position, so a released id is not handed out again until the
// numbering comes round.
void RoomClient::ReleaseViewId(std::int32_t viewId) { allocatedViewIds.erase(viewId); }

// Registering an id again replaces its handlers. No room is needed, so views can be set up before
// joining.
void RoomClient::RegisterView(std::int32_t viewId, RoomViewHandlers handlers) {
    views[viewId] = std::move(handlers);
}

void RoomClient::UnregisterView(std::int32_t viewId) { views.erase(viewId); }

bool RoomClient::SendRemoteCall(std::int32_t viewId, const std::string& name, ReceiverGroup receivers,
                                ValueList args) {
    if (!RequireRoom("send a remote call")) return false;
    // For these groups the call runs here at once, before it is sent and even while delivery is
    // paused. The arguments are copied for it, since the request takes the originals.
    if (receivers == ReceiverGroup::All || receivers == ReceiverGroup::AllBuffered) {
        Deliver(RpcEvent{room->localActorNumber, viewId, name, args});
    }
    if (!room) return true;  // the local run left the room
    Send(RpcRequest{viewId, name, receivers, std::move(args)});
    return true;
}

bool RoomClient::RemoveOwnBufferedCalls() {
    if (!RequireRoom("remove buffered calls")) return false;
    // The actor number limits the request to calls made by the local player.
    Send(RemoveBufferedCallsRequest{room->localActorNumber});
    return true;
}

// Collects and sends the state of the local player's views at the room's send rate; calls that
// come too early do nothing.
void RoomClient::Tick(double nowSeconds) {
    if (state != RoomClientState::InRoom || views.empty()) return;
    // A rate of 20 gives 0.05 seconds. Rates below 1 are raised to 1, which also rules out a
    // division by zero.
    const double interval = 1.0 / std::max(1, room->options.sendRate);
    // With an interval of 0.1 and the next turn due at 5.0, a tick at 5.03 sets the next to 5.1,
    // while a late one at 5.5 sets it to 5.6.
    if (nowSeconds < nextStreamTime) return;
    // Keep the cadence, but never try to catch up on a long frame.
    nextStreamTime =
        nowSeconds - nextStreamTime > interval ? nowSeconds + interval : nextStreamTime + interval;
    const std::int32_t actor = room->localActorNumber;
    // Collected first: a writer may register or unregister views while it runs.
    std::vector<std::pair<std::int32_t, std::function<void(ValueList&)>>> writers;
    for (const auto& [viewId, handlers] : views) {
        // Views owned by other actors are skipped; their state comes in through Deliver.
        if (handlers.writeState && viewId / kViewIdsPerPlayer == actor)
            writers.emplace_back(viewId, handlers.writeState);
    }
    for (const auto& [viewId, writeState] : writers) {
        ValueList values;
        writeState(values);
        // A writer that adds nothing has nothing to tell, and no packet is sent.
        if (!values.empty()) Send(StreamStateRequest{viewId, std::move(values)});
    }
}

// ---- Delivery

void RoomClient::ResumeDelivery() {
    // The held messages are delivered on a later turn, not inside this call. Until then new ones
    // keep queuing behind them, and the flag prevents a second drain from being posted.
    isPaused = false;
    if (held.empty() || isDrainPosted) return;
    isDrainPosted = true;
    post([weak = std::weak_ptr<bool>(alive), this] {
        const auto isAlive = weak.lock();
        if (isAlive && *isAlive) DeliverHeld();
    });
}

void RoomClient::DeliverHeld() {
    // Cleared first, so a handler that pauses and resumes during the drain can post a new one.
    isDrainPosted = false;
    // Tested before each message, because a handler may pause again; the rest then stays held in
    // order.
    while (!isPaused && !held.empty()) {
        // Taken out of the queue before delivery: a handler that leaves the room clears the queue,
        // and the message in use must survive that.
        const ServerMessage message = std::move(held.front());
        held.pop_front();
        Deliver(message);
    }
}

void RoomClient::Deliver(const ServerMessage& message) {
    // An earlier message of the same drain may have led the client out of the room.
    if (!room) return;
    if (const auto* call = std::get_if<RpcEvent>(&message)) {
        const auto view = views.find(call->viewId);
        if (view == views.end() || !view->second.onCall) {
            Note(LogLevel::Warning, "Room service: remote call \"" + call->name + "\" for view " +
                                        std::to_string(call->viewId) + ", which is not here");
            return;
        }
        // A copy: the handler may unregister its own view (a death) while it runs.
        const auto onCall = view->second.onCall;
        onCall(RoomCall{call->senderActorNumber, call->viewId, call->name, call->args});
    } else if (const auto* update = std::get_if<StreamStateEvent>(&message)) {
        const auto view = views.find(update->viewId);
        // State for an unknown view is dropped silently, unlike a remote call; the next update
        // replaces it anyway.
        if (view != views.end() && view->second.readState) {
            // Copied for the same reason as the call handler.
            const auto readState = view->second.readState;
            readState(update->values, update->senderActorNumber);
        }
    } else if (const auto* entered = std::get_if<PlayerEnteredEvent>(&message)) {
        // Assignment covers a new player and one who returns to a kept slot; the fresh record
        // replaces the inactive one.
        RoomPlayer& player = room->players[entered->player.actorNumber] =
            PlayerFrom(entered->player, room->localActorNumber);
        // Listeners get a copy because one of them may leave the room, which destroys the
        // original.
        const RoomPlayer copy = player;
        Report([&copy](RoomServiceListener& listener) { listener.OnPlayerEnteredRoom(copy); });
    } else if (const auto* left = std::get_if<PlayerLeftEvent>(&message)) {
        const auto found = room->players.find(left->actorNumber);
        if (found == room->players.end()) return;
        // Taken before the entry may be erased, so listeners still learn who left.
        RoomPlayer copy = found->second;
        copy.isInactive = left->isInactive;
        // An inactive player keeps the slot and stays in the list, marked; any other is removed.
        if (left->isInactive) {
            found->second.isInactive = true;
        } else {
            room->players.erase(found);
        }
        Report([&copy](RoomServiceListener& listener) { listener.OnPlayerLeftRoom(copy); });
    } else if (const auto* master = std::get_if<MasterChangedEvent>(&message)) {
        room->masterActorNumber = master->actorNumber;
        const RoomPlayer* player = FindPlayer(master->actorNumber);
        // If the new master is not in the list, listeners get a player with only the number filled
        // in.
        const RoomPlayer copy = player ? *player : RoomPlayer{master->actorNumber};
        Report([&copy](RoomServiceListener& listener) { listener.OnMasterClientSwitched(copy); });
    } else if (const auto* roomChange = std::get_if<RoomPropertiesChangedEvent>(&message)) {
        MergeValues(room->properties, roomChange->changes);
        const ValueMap changes = roomChange->changes;
        Report([&changes](RoomServiceListener& listener) { listener.OnRoomPropertiesUpdate(changes); });
    } else if (const auto* playerChange = std::get_if<PlayerPropertiesChangedEvent>(&message)) {
        const auto found = room->players.find(playerChange->actorNumber);
        if (found == room->players.end()) return;
        // As in a local change, a null value removes the key.
        MergeValues(found->second.properties, playerChange->changes);
        const RoomPlayer copy = found->second;
        const ValueMap changes = playerChange->changes;
        Report([&](RoomServiceListener& listener) { listener.OnPlayerPropertiesUpdate(copy, changes); });
    } else if (const auto* renamed = std::get_if<NicknameChangedEvent>(&message)) {
        if (auto found = room->players.find(renamed->actorNumber); found != room->players.end()) {
            // Only the stored name changes; listeners get no report.
            found->second.nickname = renamed->nickname;
        }
    } else if (const auto* roomState = std::get_if<RoomStateChangedEvent>(&message)) {
        room->options.isOpen = roomState->isOpen;
        room->options.isVisible = roomState->isVisible;
    }
}

// ---- Reports and helpers

void RoomClient::AddListener(RoomServiceListener* listener) {
    // Null and repeated listeners are ignored, so nobody is told twice. The pointers are not
    // owned: a listener must be removed before it is destroyed.
    if (listener && std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) {
        listeners.push_back(listener);
    }
}

void RoomClient::RemoveListener(RoomServiceListener* listener) { std::erase(listeners, listener); }

// Goes through a copy of the list but calls only those still registered. A listener removed by an
// earlier one is skipped without being touched, and one added meanwhile first hears the next
// event.
template <class Call>
void RoomClient::Report(Call call) {
    // A listener may add or remove listeners (a scene unloading) while it is told.
    const std::vector<RoomServiceListener*> snapshot = listeners;
    for (RoomServiceListener* listener : snapshot) {
        if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end()) call(*listener);
    }
}

// Logs the refusal with the operation and current state, so callers need only return.
bool RoomClient::Require(RoomClientState expected, const char* operation) const {
    if (state == expected) return true;
    Note(LogLevel::Warning,
         std::string("Room service: cannot ") + operation + " while " + DescribeRoomClientState(state));
    return false;
}

void RoomClient::Note(LogLevel level, const std::string& line) const {
    // Lines below the client's own log level are dropped here.
    if (level >= logLevel) LogLine(level, line);
}

// While InRoom holds, `room` is set, so callers may use it without another test. Leaving does not
// count, although the room copy still exists then.
bool RoomClient::RequireRoom(const char* operation) const {
    return Require(RoomClientState::InRoom, operation);
}

// Gives no result: a connection that is not open drops the message, and the caller learns the
// outcome from later events.
void RoomClient::Send(const ClientMessage& message) { connectionValue->Send(message); }

}  // namespace sf
