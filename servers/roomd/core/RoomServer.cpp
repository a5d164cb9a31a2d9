/*
 * Turns client messages into room changes and queued output, and does no network work itself. A
 * packet passes the rate limit, is decoded, passes the session check in Dispatch and reaches one
 * Handle overload. Handlers change a Room, publish it to the directory the loops share, and queue
 * deliveries and disconnects, which the caller collects with TakeDeliveries and TakeDisconnects. A
 * peer's roomName and actorNumber mirror its slot in the Room and must change with it. Time comes
 * in as `now` and is kept in lastTime for the handlers; Update must be called regularly for
 * anything to expire.
 */
#include "roomd/core/RoomServer.h"

#include <algorithm>
#include <random>
#include <sstream>

#include "base/Log.h"

namespace sf {
namespace {

// View ids are actor number * 1000 + n, so actor numbers must stay well inside int32.
constexpr std::int32_t kMaxActorNumber = 2'000'000;
constexpr std::size_t kMaxListedRooms = 200;
// The directory only estimates sizes, so a list is held to half a packet.
constexpr std::size_t kRoomListBytes = kMaxServerPacketBytes / 2;
constexpr int kMaxLoggedDropsPerPeer = 5;
constexpr double kExpiryIntervalSeconds = 0.25;

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

// Fills in what the settings leave out: a directory of its own with a single loop, and a random
// source for tokens.
RoomServer::RoomServer(RoomServerSettings settingsIn) : settings(std::move(settingsIn)) {
    if (!settings.directory) settings.directory = std::make_shared<RoomDirectory>(1);
    if (!settings.randomSource) {
        // Rejoin tokens stand for a player's slot, so they come from the system's
        // unpredictable source, never from a generator whose state a peer could learn.
        settings.randomSource = [device = std::make_shared<std::random_device>()] {
            // Two 32-bit draws make up the upper and lower half of the token. The device cannot be
            // copied, so the lambda shares it by pointer.
            return (static_cast<std::uint64_t>((*device)()) << 32) | (*device)();
        };
    }
}

// A new peer starts unaccepted, and connectedAt starts the clock that ExpireHandshakes checks. A
// repeated id changes nothing, so the first session keeps its room.
void RoomServer::ConnectPeer(PeerId peer, double now) {
    lastTime = now;
    const auto [added, isNew] = peers.try_emplace(peer, settings);
    if (!isNew) {
        LogError("roomd: peer " + std::to_string(peer) + " connected twice; keeping the first session");
        return;
    }
    added->second.connectedAt = now;
    ++stats.peersTotal;
    stats.peersConnected = peers.size();
}

// The end of a peer's entry, also after a kick. Kick has already emptied roomName by then, so the
// room is not left twice.
void RoomServer::DisconnectPeer(PeerId peer, DisconnectCause cause, double now) {
    lastTime = now;
    const auto found = peers.find(peer);
    if (found == peers.end()) return;
    PeerState& state = found->second;
    if (!state.roomName.empty()) {
        // A player who closed the connection on purpose has left; one who dropped may come back.
        ExitRoom(state, cause != DisconnectCause::ClientRequested, now);
    }
    // Erased last, because ExitRoom works on the state stored in this entry.
    peers.erase(found);
    stats.peersConnected = peers.size();
}

// Null means the packet is to be dropped. It is charged before it is decoded, so unreadable
// packets use up the peer's allowance too. A closing peer's packets are ignored without further
// cost.
RoomServer::PeerState* RoomServer::TakePacketFrom(PeerId peer, std::size_t bytes, double now) {
    lastTime = now;
    const auto found = peers.find(peer);
    if (found == peers.end() || found->second.isClosing) return nullptr;
    PeerState& state = found->second;
    if (!state.flood.TakePacket(now, bytes)) {
        Kick(peer, state, DisconnectCause::Flooding, "more packets or bytes than the rate limit allows");
        return nullptr;
    }
    return &state;
}

// Until a session is accepted, ConnectRequest is the one message let through. Anything else is
// counted and dropped, and the peer stays connected until the handshake times out.
void RoomServer::Dispatch(PeerId peer, PeerState& state, const ClientMessage& message) {
    ++stats.messagesHandled;
    if (!state.isAccepted && !std::holds_alternative<ConnectRequest>(message)) {
        Refuse(peer, state, "request before connect");
        return;
    }
    // The type held by the variant picks the Handle overload, so a new message type needs an
    // overload of its own.
    std::visit([&](const auto& request) { Handle(peer, state, request); }, message);
}

void RoomServer::HandlePacket(PeerId peer, std::span<const std::uint8_t> packet, double now) {
    PeerState* state = TakePacketFrom(peer, packet.size(), now);
    if (state == nullptr) return;
    std::string error;
    const std::optional<ClientMessage> message = DecodeClientMessage(packet, error);
    if (!message) {
        RecordMalformedPacket(peer, error, now);
        return;
    }
    Dispatch(peer, *state, *message);
}

// Encodes the message just to learn its size, so that it is charged as the same message in a
// packet would be.
void RoomServer::HandleMessage(PeerId peer, const ClientMessage& message, double now) {
    if (PeerState* state = TakePacketFrom(peer, EncodeClientMessage(message).size(), now)) {
        Dispatch(peer, *state, message);
    }
}

void RoomServer::RecordMalformedPacket(PeerId peer, const std::string& reason, double now) {
    lastTime = now;
    ++stats.packetsMalformed;
    const auto found = peers.find(peer);
    if (found == peers.end() || found->second.isClosing) return;
    PeerState& state = found->second;
    LogDrop(peer, state, "dropped packet: " + reason);
    // Good packets in between do not lower the count. With a maximum of 3, the third unreadable
    // packet ends the session.
    if (++state.malformedPackets >= settings.maxMalformedPackets) {
        Kick(peer, state, DisconnectCause::MalformedTraffic, "too many unreadable packets");
    }
}

// The application is checked first, then the protocol, then the game version, and the first
// mismatch is the reason the client gets.
void RoomServer::Handle(PeerId peer, PeerState& state, const ConnectRequest& request) {
    if (state.isAccepted) {
        Refuse(peer, state, "connect on an open session");
        return;
    }
    DisconnectCause refusal = DisconnectCause::None;
    std::string reason;
    if (request.appId != settings.appId) {
        refusal = DisconnectCause::UnknownApplication;
        reason = "unknown application id " + Quote(request.appId);
    } else if (request.protocolVersion != kRoomProtocolVersion) {
        refusal = DisconnectCause::VersionMismatch;
        reason = "room protocol " + std::to_string(request.protocolVersion) +
                 " is not served here (this server speaks " + std::to_string(kRoomProtocolVersion) +
                 "); update the game";
    } else if (request.gameVersion != settings.gameVersion) {
        refusal = DisconnectCause::VersionMismatch;
        reason = "game version " + Quote(request.gameVersion) + " is not served here (this server serves " +
                 Quote(settings.gameVersion) + ")";
    }
    if (refusal != DisconnectCause::None) {
        Log("roomd: peer " + std::to_string(peer) + " refused: " + reason);
        // The response already carries the cause, so no separate notice follows as it does in
        // Kick. Closing the peer also makes its later packets ignored until DisconnectPeer.
        Send(peer, ConnectResponse{false, refusal, reason});
        state.isClosing = true;
        disconnects.push_back({peer, refusal});
        return;
    }
    state.isAccepted = true;
    Send(peer, ConnectResponse{true, DisconnectCause::None, {}});
}

// Sends the current list at once; SendRoomListIfDue sends later ones while the flag is set.
// Entering a room clears the flag, and leaving one does not set it again.
void RoomServer::Handle(PeerId peer, PeerState& state, const JoinLobbyRequest&) {
    if (!state.roomName.empty()) {
        Refuse(peer, state, "join the lobby from inside a room");
        return;
    }
    state.isInLobby = true;
    Send(peer, LobbyJoinedEvent{});
    Send(peer, BuildRoomList());
}

// Checks that can fail on the request itself come before the name is claimed, so that a bad
// request does not leave a name held without a room.
void RoomServer::Handle(PeerId peer, PeerState& state, const CreateRoomRequest& request) {
    constexpr RoomOperation operation = RoomOperation::CreateRoom;
    if (!state.roomName.empty()) return Fail(peer, operation, RoomErrorCode::NotReady, "already in a room");
    if (!IsValidName(request.name)) {
        return Fail(peer, operation, RoomErrorCode::InvalidRequest, "a room name is 1 to 64 bytes of text");
    }
    if (!IsValidPropertyMap(request.properties) || !IsValidPropertyMap(request.playerProperties) ||
        request.nickname.size() > settings.maxNameBytes ||
        request.options.lobbyPropertyKeys.size() > settings.maxPropertiesPerMap) {
        return Fail(peer, operation, RoomErrorCode::InvalidRequest,
                    "properties or nickname beyond the limits");
    }
    if (static_cast<int>(rooms.size()) >= settings.maxRooms) {
        return Fail(peer, operation, RoomErrorCode::ServerFull, "the server holds its maximum of rooms");
    }
    RoomOptions options = request.options;
    // 0 asks for the server's maximum. If that is 16, a request for 0 gets 16 and one for 17 is
    // refused.
    if (options.maxPlayers == 0) options.maxPlayers = settings.maxPlayersPerRoom;
    if (options.maxPlayers < 1 || options.maxPlayers > settings.maxPlayersPerRoom || options.sendRate < 1 ||
        options.sendRate > 60) {
        return Fail(peer, operation, RoomErrorCode::InvalidRequest,
                    "max players must be 1 to " + std::to_string(settings.maxPlayersPerRoom) +
                        " and the send rate 1 to 60");
    }
    // The name is held across every loop; the room goes to the loop with the fewest.
    RoomDirectory& directory = *settings.directory;
    // A creation sent on to this loop stays here, however the loops' counts moved since.
    const bool isSentHere = directory.LoopOf(request.name) == settings.loop;
    // Say loop 0 holds 3 rooms and loop 1 holds 1. A creation at loop 0 picks loop 1, reserves the
    // name there and redirects the client. When the client repeats the request at loop 1, LoopOf
    // returns 1, so the room is created there instead of being sent on again.
    const int target = isSentHere || rooms.contains(request.name)
                           ? settings.loop
                           : directory.PickLoopForNewRoom(settings.loop);
    // A claim for another loop is a reservation, which lapses if the client does not follow the
    // redirect in time.
    const NameClaim claim = rooms.contains(request.name)
                                ? NameClaim::Taken
                                : directory.Claim(request.name, target, target != settings.loop, lastTime);
    if (claim == NameClaim::Unreachable) {
        return Fail(peer, operation, RoomErrorCode::ServerFull,
                    "the room directory cannot be reached; try again shortly");
    }
    if (claim == NameClaim::Taken) {
        return Fail(peer, operation, RoomErrorCode::NameTaken,
                    "room name " + Quote(request.name) + " is taken");
    }
    if (target != settings.loop) return Redirect(peer, operation, request.name, directory.AddressOf(target));
    auto room = std::make_unique<Room>(request.name, options, request.properties);
    // The Room lives on the heap, so this reference outlasts the move of its pointer into the map.
    Room& created = *room;
    rooms.emplace(request.name, std::move(room));
    ++stats.roomsCreated;
    stats.roomsOpen = rooms.size();
    stats.roomsPeak = std::max(stats.roomsPeak, stats.roomsOpen);
    Log("roomd: room " + Quote(request.name) + " created (max " + std::to_string(options.maxPlayers) +
        " players)");
    // Adds the creator as actor 1, who thereby becomes master, and publishes the room's real
    // state.
    EnterRoom(peer, state, created, request.nickname, request.playerProperties, true);
}

void RoomServer::Handle(PeerId peer, PeerState& state, const JoinRoomRequest& request) {
    constexpr RoomOperation operation = RoomOperation::JoinRoom;
    if (!state.roomName.empty()) return Fail(peer, operation, RoomErrorCode::NotReady, "already in a room");
    if (!IsValidPropertyMap(request.playerProperties) || request.nickname.size() > settings.maxNameBytes) {
        return Fail(peer, operation, RoomErrorCode::InvalidRequest,
                    "properties or nickname beyond the limits");
    }
    const auto found = rooms.find(request.name);
    if (found == rooms.end()) {
        // A place on this very loop without a room here is a reservation whose creation has not
        // arrived, so it is reported as not found. kOtherProcess differs from any loop number and
        // therefore leads to a redirect.
        const std::optional<RoomPlace> place = settings.directory->PlaceOf(request.name);
        if (place && place->loop != settings.loop)
            return Redirect(peer, operation, request.name, place->address);
        return Fail(peer, operation, RoomErrorCode::RoomNotFound, "no room named " + Quote(request.name));
    }
    Room& room = *found->second;
    // Tried before the open and full checks, since a returning player already owns a slot: neither
    // a closed nor a full room keeps them out. A request without a token matches nothing here.
    if (RoomPlayerSlot* slot = room.FindByToken(request.rejoinToken)) {
        return RejoinRoom(peer, state, room, *slot, request.playerProperties);
    }
    if (!room.Options().isOpen) {
        return Fail(peer, operation, RoomErrorCode::RoomClosed, "room " + Quote(request.name) + " is closed");
    }
    if (room.IsFull()) {
        return Fail(peer, operation, RoomErrorCode::RoomFull, "room " + Quote(request.name) + " is full");
    }
    EnterRoom(peer, state, room, request.nickname, request.playerProperties, false);
}

void RoomServer::Handle(PeerId peer, PeerState& state, const JoinRandomRoomRequest& request) {
    constexpr RoomOperation operation = RoomOperation::JoinRandomRoom;
    if (!state.roomName.empty()) return Fail(peer, operation, RoomErrorCode::NotReady, "already in a room");
    if (!IsValidPropertyMap(request.expectedProperties) || !IsValidPropertyMap(request.playerProperties) ||
        request.nickname.size() > settings.maxNameBytes) {
        return Fail(peer, operation, RoomErrorCode::InvalidRequest,
                    "properties or nickname beyond the limits");
    }
    // The oldest matching room of any loop first, so rooms fill up before new ones are used.
    const auto best = settings.directory->FindRandom(request.expectedProperties, request.expectedMaxPlayers);
    if (!best) return Fail(peer, operation, RoomErrorCode::NoMatchingRoom, "no open room matches");
    const auto local = rooms.find(best->first);
    if (best->second.loop != settings.loop || local == rooms.end()) {
        return Redirect(peer, operation, best->first, best->second.address);
    }
    Room& room = *local->second;
    // The directory holds published copies, so the live room has the final say.
    if (!room.Options().isOpen || room.IsFull()) {
        return Fail(peer, operation, RoomErrorCode::NoMatchingRoom, "no open room matches");
    }
    EnterRoom(peer, state, room, request.nickname, request.playerProperties, false);
}

void RoomServer::Handle(PeerId peer, PeerState& state, const LeaveRoomRequest&) {
    if (state.roomName.empty()) {
        Refuse(peer, state, "leave without a room");
        return;
    }
    // The slot is not kept, so this player's token no longer finds it.
    ExitRoom(state, false, lastTime);
    Send(peer, LeftRoomEvent{});
}

// Any player in the room may do this, not just the master. The limits are checked on the merged
// result before the room is touched.
void RoomServer::Handle(PeerId peer, PeerState& state, const SetRoomPropertiesRequest& request) {
    Room* room = RoomOf(state);
    if (!room) return Refuse(peer, state, "room properties without a room");
    if (!IsValidPropertyMap(request.properties) || !FitsAfterMerge(room->Properties(), request.properties)) {
        return Refuse(peer, state, "room properties beyond the limits");
    }
    ValueMap changes = room->MergeProperties(request.properties);
    // Setting values that are already in place causes no publishing and no traffic.
    if (changes.empty()) return;
    PublishRoom(*room);
    // The sender is among the recipients, so it also learns which changes took effect.
    Send(room->ActivePeers(), RoomPropertiesChangedEvent{state.actorNumber, std::move(changes)});
}

void RoomServer::Handle(PeerId peer, PeerState& state, const SetPlayerPropertiesRequest& request) {
    Room* room = RoomOf(state);
    if (!room) return Refuse(peer, state, "player properties without a room");
    if (request.actorNumber != state.actorNumber) {
        return Refuse(peer, state,
                      "actor " + std::to_string(state.actorNumber) +
                          " may not change the properties of actor " + std::to_string(request.actorNumber));
    }
    RoomPlayerSlot* slot = room->FindPlayer(state.actorNumber);
    if (!slot) return;
    if (!IsValidPropertyMap(request.properties) || !FitsAfterMerge(slot->properties, request.properties)) {
        return Refuse(peer, state, "player properties beyond the limits");
    }
    // Not published, since the directory shows nothing about single players beyond their number.
    ValueMap changes = Room::MergeInto(slot->properties, request.properties);
    if (changes.empty()) return;
    Send(room->ActivePeers(), PlayerPropertiesChangedEvent{state.actorNumber, std::move(changes)});
}

void RoomServer::Handle(PeerId peer, PeerState& state, const SetNicknameRequest& request) {
    if (request.nickname.size() > settings.maxNameBytes) return Refuse(peer, state, "nickname too long");
    Room* room = RoomOf(state);
    if (!room) return;  // the client sends its nickname with the next join
    RoomPlayerSlot* slot = room->FindPlayer(state.actorNumber);
    if (!slot || slot->nickname == request.nickname) return;
    slot->nickname = request.nickname;
    Send(room->ActivePeers(), NicknameChangedEvent{state.actorNumber, request.nickname});
}

void RoomServer::Handle(PeerId peer, PeerState& state, const SetRoomStateRequest& request) {
    Room* room = RoomOf(state);
    if (!room) return Refuse(peer, state, "room state without a room");
    // The master may have changed while the request was on its way, so it is checked against the
    // room as it is now.
    if (room->MasterActorNumber() != state.actorNumber) {
        return Refuse(peer, state, "only the master client may open, close or hide the room");
    }
    room->SetOpenAndVisible(request.isOpen, request.isVisible);
    PublishRoom(*room);
    Log("roomd: room " + Quote(room->Name()) + (request.isOpen ? " open" : " closed") +
        (request.isVisible ? ", visible" : ", hidden"));
    Send(room->ActivePeers(), RoomStateChangedEvent{request.isOpen, request.isVisible});
}

// Unlike a state stream, a call may name a view that another actor owns. Buffered calls are stored
// for later joiners as well as sent on, and they are stored only if both the player's share and
// the room's budget have space.
void RoomServer::Handle(PeerId peer, PeerState& state, const RpcRequest& request) {
    Room* room = RoomOf(state);
    if (!room) return Refuse(peer, state, "remote call without a room");
    if (request.name.empty() || request.name.size() > settings.maxNameBytes || request.viewId < 0) {
        return Refuse(peer, state, "remote call with a bad name or view id");
    }
    RpcEvent call{state.actorNumber, request.viewId, request.name, request.args};
    if (request.target == RpcTarget::AllBuffered || request.target == RpcTarget::OthersBuffered) {
        const std::size_t bytes = EncodedSize(Value(call.args)) + call.name.size() + 16;
        const BufferedUsage stored = room->BufferedTotal();
        const BufferedUsage own = room->BufferedOf(state.actorNumber);
        std::string refusal;
        // The new call is included in the test: with a limit of 100 calls, a player holding 99 may
        // add one, and a player holding 100 may not. The player's own share is tested first, so
        // that is the reason given when both are spent.
        if (own.calls + 1 > settings.maxBufferedCallsPerPlayer ||
            own.bytes + bytes > settings.maxBufferedBytesPerPlayer) {
            refusal = "the player's share of buffered calls is spent (" +
                      std::to_string(settings.maxBufferedCallsPerPlayer) + " calls, " +
                      std::to_string(settings.maxBufferedBytesPerPlayer) + " bytes)";
        } else if (stored.calls + 1 > settings.maxBufferedCallsPerRoom ||
                   stored.bytes + bytes > settings.maxBufferedBytesPerRoom) {
            refusal = "the room's budget of buffered calls is spent (" +
                      std::to_string(settings.maxBufferedCallsPerRoom) + " calls, " +
                      std::to_string(settings.maxBufferedBytesPerRoom) + " bytes)";
        }
        if (!refusal.empty()) {
            // Not delivered either: players in the room and later joiners must see the same calls.
            Refuse(peer, state, "buffered call " + Quote(request.name) + " refused: " + refusal);
            // The sender may have run the call already, so it is told that nobody else will.
            Send(peer, RemoteCallRefusedEvent{request.viewId, request.name, refusal});
            return;
        }
        // Stores a copy, because the call itself is moved into the delivery below.
        room->AddBufferedCall(call, bytes);
    }
    // The sender runs All and AllBuffered calls itself at once, so nobody echoes them back.
    Send(room->ActivePeers(peer), std::move(call), peer);
}

void RoomServer::Handle(PeerId peer, PeerState& state, const RemoveBufferedCallsRequest& request) {
    Room* room = RoomOf(state);
    if (!room) return Refuse(peer, state, "buffered call removal without a room");
    if (request.actorNumber != state.actorNumber) {
        return Refuse(peer, state,
                      "actor " + std::to_string(state.actorNumber) +
                          " may not remove the buffered calls of actor " +
                          std::to_string(request.actorNumber));
    }
    room->RemoveBufferedCalls(state.actorNumber);
}

// The thousands of a view id name its owner: actor 3 may stream views 3001 to 3999, while 3000 and
// 4001 are refused. Values are passed on but not stored, so later joiners do not get them.
void RoomServer::Handle(PeerId peer, PeerState& state, const StreamStateRequest& request) {
    Room* room = RoomOf(state);
    if (!room) return Refuse(peer, state, "state stream without a room");
    if (request.viewId / 1000 != state.actorNumber || request.viewId % 1000 == 0) {
        return Refuse(peer, state,
                      "view " + std::to_string(request.viewId) + " is not owned by actor " +
                          std::to_string(state.actorNumber));
    }
    Send(room->ActivePeers(peer), StreamStateEvent{state.actorNumber, request.viewId, request.values}, peer);
}

// Shared by creating and joining, and expects a caller that has checked space and limits.
// Deliveries keep their order, so the newcomer gets the room's state first and then the buffered
// calls.
void RoomServer::EnterRoom(PeerId peer, PeerState& state, Room& room, const std::string& nickname,
                           const ValueMap& playerProperties, bool isCreated) {
    // Drawn again while it is 0, which FindByToken treats as no token.
    std::uint64_t token = 0;
    while (token == 0) token = settings.randomSource();
    // If only dropped players were left, the room has no master and this player becomes it.
    const RoomPlayerSlot& slot = room.AddPlayer(peer, nickname, playerProperties, token);
    state.roomName = room.Name();
    state.actorNumber = slot.actorNumber;
    state.isInLobby = false;
    // Comes after AddPlayer, so that the published count and fullness include the new player.
    PublishRoom(room);
    Log("roomd: actor " + std::to_string(slot.actorNumber) + " joined room " + Quote(room.Name()) +
        " (peer " + std::to_string(peer) + ")");
    Send(peer, RoomJoinedEvent{room.Name(), isCreated, slot.actorNumber, room.MasterActorNumber(),
                               room.Options(), room.Properties(), room.PlayerRecords(), token});
    for (const RpcEvent& call : room.BufferedCalls()) Send(peer, call);
    Send(room.ActivePeers(peer), PlayerEnteredEvent{room.RecordOf(slot)});
}

// Gives a kept slot to a new connection, with its actor number, nickname and token unchanged. If
// the slot still looks active, the old connection is closed first and the drop is played out for
// the others.
void RoomServer::RejoinRoom(PeerId peer, PeerState& state, Room& room, RoomPlayerSlot& slot,
                            const ValueMap& playerProperties) {
    // Copied, so that the steps below do not depend on the slot reference.
    const std::int32_t actor = slot.actorNumber;
    if (!slot.isInactive) {
        // The same session on a new connection: the old one is stale, treat it as dropped.
        const PeerId stalePeer = slot.peer;
        const auto stale = peers.find(stalePeer);
        if (stale != peers.end()) {
            // Detach the old connection first so closing it does not free the slot being taken over.
            stale->second.roomName.clear();
            stale->second.actorNumber = 0;
            Kick(stalePeer, stale->second, DisconnectCause::ReplacedBySession,
                 "the session continues elsewhere");
        }
        // As after a drop: the old connection's body must not reach later joiners, and
        // the others hear that this player went before it comes back.
        room.RemoveBufferedCalls(actor);
        // The slot still carries the old peer at this point, so that peer is left out by name.
        Send(room.ActivePeers(stalePeer), PlayerLeftEvent{actor, true});
    }
    // Looked up again rather than trusting the reference from before the old session was closed.
    RoomPlayerSlot* kept = room.FindPlayer(actor);
    if (!kept)
        return Fail(peer, RoomOperation::JoinRoom, RoomErrorCode::RoomNotFound, "the player slot is gone");
    kept->isInactive = false;
    kept->peer = peer;
    // Properties that would exceed the limits are skipped, and the rejoin itself still succeeds.
    if (FitsAfterMerge(kept->properties, playerProperties))
        Room::MergeInto(kept->properties, playerProperties);
    state.roomName = room.Name();
    state.actorNumber = actor;
    state.isInLobby = false;
    PublishRoom(room);
    // Runs after the slot is active again, since RepairMaster passes over inactive ones. Someone
    // who became master in the meantime stays master.
    const bool isNewMaster = room.RepairMaster();
    Log("roomd: actor " + std::to_string(actor) + " rejoined room " + Quote(room.Name()) + " (peer " +
        std::to_string(peer) + ")");
    Send(peer, RoomJoinedEvent{room.Name(), false, actor, room.MasterActorNumber(), room.Options(),
                               room.Properties(), room.PlayerRecords(), kept->rejoinToken});
    for (const RpcEvent& call : room.BufferedCalls()) Send(peer, call);
    Send(room.ActivePeers(peer), PlayerEnteredEvent{room.RecordOf(*kept)});
    // The rejoining player is left out, as its RoomJoinedEvent already names the master.
    if (isNewMaster) Send(room.ActivePeers(peer), MasterChangedEvent{room.MasterActorNumber()});
}

// The one way out of a room for leaving, dropping and being kicked. With keepSlot the slot stays
// and can be taken up again by its token.
void RoomServer::ExitRoom(PeerState& state, bool keepSlot, double now) {
    // Looked up before roomName is cleared, because RoomOf finds the room by it.
    Room* room = RoomOf(state);
    const std::string name = state.roomName;
    const std::int32_t actor = state.actorNumber;
    state.roomName.clear();
    state.actorNumber = 0;
    if (!room) return;
    // The bodies and spawn announcements of a player who is gone must not reach later joiners.
    room->RemoveBufferedCalls(actor);
    if (keepSlot) {
        room->MarkInactive(actor, now);
        Log("roomd: actor " + std::to_string(actor) + " dropped from room " + Quote(name) +
            ", slot kept for " + std::to_string(static_cast<int>(settings.playerTtlSeconds)) + " s");
    } else {
        room->RemovePlayer(actor);
        Log("roomd: actor " + std::to_string(actor) + " left room " + Quote(name));
    }
    PublishRoom(*room);
    // The player is already removed or inactive, so the event goes to the others only. It precedes
    // the master change, which follows from it.
    Send(room->ActivePeers(), PlayerLeftEvent{actor, keepSlot});
    AnnounceMasterIfChanged(*room);
    // Must stay last, as it may destroy the room. A kept slot prevents that until it expires.
    CloseRoomIfEmpty(name);
}

void RoomServer::AnnounceMasterIfChanged(Room& room) {
    if (!room.RepairMaster()) return;
    Log("roomd: room " + Quote(room.Name()) + " master is now actor " +
        std::to_string(room.MasterActorNumber()));
    Send(room.ActivePeers(), MasterChangedEvent{room.MasterActorNumber()});
}

// `name` is used after the room is erased, so it must be a copy and not the map's key or the
// Room's own name.
void RoomServer::CloseRoomIfEmpty(const std::string& name) {
    const auto found = rooms.find(name);
    if (found == rooms.end() || !found->second->IsEmpty()) return;
    rooms.erase(found);
    stats.roomsOpen = rooms.size();
    settings.directory->Remove(name, settings.loop);
    Log("roomd: room " + Quote(name) + " closed");
}

void RoomServer::Update(double now) {
    lastTime = now;
    // The front calls this on every turn; slot expiry needs only a coarse clock.
    if (now >= nextExpiryTime) {
        nextExpiryTime = now + kExpiryIntervalSeconds;
        ExpireDroppedPlayers(now);
        ExpireHandshakes(now);
        settings.directory->ExpireReservations(now);
    }
    SendRoomListIfDue(now);
}

// With 30 seconds to come back and a time of 100, the cutoff is 70: a slot dropped at 69.9 goes,
// and one dropped at 70 stays for now.
void RoomServer::ExpireDroppedPlayers(double now) {
    // Rooms are closed after the loop, since erasing them inside it would invalidate the
    // iteration.
    std::vector<std::string> emptied;
    for (auto& [name, room] : rooms) {
        for (const std::int32_t actor : room->RemoveInactiveBefore(now - settings.playerTtlSeconds)) {
            Log("roomd: actor " + std::to_string(actor) + " of room " + Quote(name) + " did not come back");
            Send(room->ActivePeers(), PlayerLeftEvent{actor, false});
            // A freed slot can end the room's fullness, which random joins depend on.
            PublishRoom(*room);
        }
        if (room->IsEmpty()) emptied.push_back(name);
    }
    for (const std::string& name : emptied) CloseRoomIfEmpty(name);
}

void RoomServer::ExpireHandshakes(double now) {
    for (auto& [peer, state] : peers) {
        if (state.isAccepted || state.isClosing || now - state.connectedAt < settings.handshakeTimeoutSeconds)
            continue;
        // Kick marks the peer but leaves it in `peers`, so the loop can go on.
        Kick(peer, state, DisconnectCause::HandshakeTimedOut, "no session asked for in time");
    }
}

bool RoomServer::IsAccepted(PeerId peer) const {
    const auto found = peers.find(peer);
    return found != peers.end() && found->second.isAccepted && !found->second.isClosing;
}

// Lets the caller end a session. Peers that are unknown or already closing are left alone, so a
// second call sends no second notice.
void RoomServer::Disconnect(PeerId peer, DisconnectCause cause, const std::string& reason) {
    const auto found = peers.find(peer);
    if (found == peers.end() || found->second.isClosing) return;
    Kick(peer, found->second, cause, reason);
}

// Finds who loads the receiver's room most, the receiver excluded. A result of {0, 0} means no
// room or nobody with a rate above zero, and on a tie the lower actor number wins.
std::pair<PeerId, double> RoomServer::HeaviestSenderBeside(PeerId receiver) const {
    const auto found = peers.find(receiver);
    if (found == peers.end() || found->second.roomName.empty()) return {0, 0};
    const auto room = rooms.find(found->second.roomName);
    if (room == rooms.end()) return {0, 0};
    std::pair<PeerId, double> heaviest{0, 0};
    for (const PeerId peer : room->second->ActivePeers(receiver)) {
        const auto state = peers.find(peer);
        if (state == peers.end() || state->second.isClosing) continue;
        const double rate = state->second.flood.RecentBytesPerSecond();
        if (rate > heaviest.second) heaviest = {peer, rate};
    }
    return heaviest;
}

// Changes within one interval are gathered into a single list.
void RoomServer::SendRoomListIfDue(double now) {
    const std::uint64_t version = settings.directory->Version();
    if (version == listedVersion || now < nextRoomListTime) return;
    // The version is read before the list is built, so a change in between leads to one more list
    // and is not missed. It is noted even with an empty lobby, because joining the lobby sends a
    // list of its own.
    listedVersion = version;
    nextRoomListTime = now + settings.roomListIntervalSeconds;
    std::vector<PeerId> lobby;
    for (const auto& [peer, state] : peers) {
        if (state.isInLobby && state.roomName.empty() && !state.isClosing) lobby.push_back(peer);
    }
    if (lobby.empty()) return;
    Send(std::move(lobby), BuildRoomList());
}

// Rooms are left as they are, and the others are not told of each departure. The notices are only
// queued, so the caller still has to collect and send them.
void RoomServer::Shutdown() {
    for (auto& [peer, state] : peers) {
        if (state.isClosing) continue;
        Send(peer, DisconnectNoticeEvent{DisconnectCause::ServerShutdown, "the server is stopping"});
        state.isClosing = true;
        disconnects.push_back({peer, DisconnectCause::ServerShutdown});
    }
}

// Hands over the queue in sending order and leaves an empty one. A closing peer's notice is in
// here, so it has to go out before the disconnects are carried out.
std::vector<Delivery> RoomServer::TakeDeliveries() { return std::exchange(deliveries, {}); }
std::vector<PeerDisconnect> RoomServer::TakeDisconnects() { return std::exchange(disconnects, {}); }

const Room* RoomServer::FindRoom(const std::string& name) const {
    const auto found = rooms.find(name);
    return found == rooms.end() ? nullptr : found->second.get();
}

// For adding up several servers. The peaks are added as well: 5 and 7 give 12, even if they were
// reached at different times.
RoomServerStats& RoomServerStats::operator+=(const RoomServerStats& other) {
    peersConnected += other.peersConnected;
    peersTotal += other.peersTotal;
    roomsOpen += other.roomsOpen;
    roomsCreated += other.roomsCreated;
    roomsPeak += other.roomsPeak;
    messagesHandled += other.messagesHandled;
    messagesSent += other.messagesSent;
    packetsMalformed += other.packetsMalformed;
    requestsRefused += other.requestsRefused;
    peersKicked += other.peersKicked;
    return *this;
}

std::string RoomServer::DescribeStats() const { return DescribeRoomServerStats(stats); }

std::string DescribeRoomServerStats(const RoomServerStats& stats) {
    std::ostringstream out;
    out << "peers connected " << stats.peersConnected << " (total " << stats.peersTotal << "), rooms open "
        << stats.roomsOpen << " (created " << stats.roomsCreated << ", peak " << stats.roomsPeak
        << "), messages handled " << stats.messagesHandled << ", messages sent " << stats.messagesSent
        << ", malformed packets " << stats.packetsMalformed << ", refused requests " << stats.requestsRefused
        << ", peers kicked " << stats.peersKicked;
    return out.str();
}

// The length counts bytes, not characters.
bool RoomServer::IsValidName(const std::string& name) const {
    if (name.empty() || name.size() > settings.maxNameBytes) return false;
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

bool RoomServer::IsValidPropertyMap(const ValueMap& properties) const {
    // The count comes first, so a map with too many entries is not encoded just to be measured.
    if (properties.size() > settings.maxPropertiesPerMap) return false;
    if (EncodedSize(Value(properties)) > settings.maxPropertyBytes) return false;
    return std::all_of(properties.begin(), properties.end(), [&](const auto& entry) {
        return !entry.first.empty() && entry.first.size() <= settings.maxNameBytes;
    });
}

// Merging one request at a time must not let a peer grow a map without bound.
bool RoomServer::FitsAfterMerge(const ValueMap& current, const ValueMap& changes) const {
    // Works on a copy, so a refused change leaves the real map untouched. Deletions count: with a
    // limit of 50, a full map may lose one key and gain another in the same request.
    ValueMap merged = current;
    Room::MergeInto(merged, changes);
    return merged.size() <= settings.maxPropertiesPerMap &&
           EncodedSize(Value(std::move(merged))) <= settings.maxPropertyBytes;
}

// The visible rooms of every loop, oldest first, as many as fit comfortably in one message.
RoomListEvent RoomServer::BuildRoomList() const {
    return settings.directory->List(kMaxListedRooms, kRoomListBytes);
}

// The directory keeps copies, so this has to follow each change to a room's player count, options
// or properties.
void RoomServer::PublishRoom(const Room& room) {
    settings.directory->Publish(room.Name(), settings.loop, room.ListEntry(), room.Properties(),
                                room.Options().isVisible, room.IsFull());
}

void RoomServer::Redirect(PeerId peer, RoomOperation operation, const std::string& name,
                          const LoopAddress& address) {
    // Port 0 marks a loop without an address, and sending the client there would strand it.
    if (address.port == 0) {
        LogError("roomd: the loop holding room " + Quote(name) + " has no address; it cannot be reached");
        return Fail(peer, operation, RoomErrorCode::RoomNotFound, "the room's loop cannot be reached");
    }
    Send(peer, RoomRedirectEvent{operation, name, address.host, address.port});
}

// Null when the peer is in no room, which handlers check before anything else they do with the
// room.
Room* RoomServer::RoomOf(const PeerState& state) {
    if (state.roomName.empty()) return nullptr;
    const auto found = rooms.find(state.roomName);
    return found == rooms.end() ? nullptr : found->second.get();
}

// Answers the client about an operation it asked for. Refuse, in contrast, counts and logs without
// an answer.
void RoomServer::Fail(PeerId peer, RoomOperation operation, RoomErrorCode code, const std::string& message) {
    Send(peer, OperationFailedEvent{operation, code, message});
}

void RoomServer::Refuse(PeerId peer, PeerState& state, const std::string& reason) {
    ++stats.requestsRefused;
    LogDrop(peer, state, "refused: " + reason);
}

// Leaves the room first, without keeping the slot, so a kicked player cannot come back by token.
// The peer stays listed as closing until DisconnectPeer, and its packets are ignored meanwhile.
void RoomServer::Kick(PeerId peer, PeerState& state, DisconnectCause cause, const std::string& reason) {
    ++stats.peersKicked;
    LogWarning("roomd: disconnecting peer " + std::to_string(peer) + ": " + reason);
    if (!state.roomName.empty()) ExitRoom(state, false, lastTime);
    Send(peer, DisconnectNoticeEvent{cause, reason});
    state.isClosing = true;
    disconnects.push_back({peer, cause});
}

void RoomServer::Send(PeerId peer, ServerMessage message) {
    Send(std::vector<PeerId>{peer}, std::move(message));
}

void RoomServer::Send(std::vector<PeerId> recipients, ServerMessage message, PeerId sender) {
    // Callers can therefore pass ActivePeers without checking whether anyone is left.
    if (recipients.empty()) return;
    // Counts recipients: one event to five peers adds 5.
    stats.messagesSent += recipients.size();
    deliveries.push_back({std::move(recipients), std::move(message), sender});
}

// The first five reasons are logged and the sixth drop logs the closing remark. After that the
// counter stays at 6 and nothing more is written for this peer.
void RoomServer::LogDrop(PeerId peer, PeerState& state, const std::string& reason) {
    // A misbehaving peer must not be able to flood the log either.
    if (state.loggedDrops > kMaxLoggedDropsPerPeer) return;
    if (++state.loggedDrops > kMaxLoggedDropsPerPeer) {
        LogWarning("roomd: peer " + std::to_string(peer) + ": further drops are counted but not logged");
        return;
    }
    LogWarning("roomd: peer " + std::to_string(peer) + ": " + reason);
}

}  // namespace sf
