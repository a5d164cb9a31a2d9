// Every message of the room service protocol, as plain structs: what clients ask
// (ClientMessage) and what the server reports (ServerMessage). The byte layout is
// described once in WireCodec.h; the order of the variants is the wire's kind number.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "roomd/wire/Value.h"
#include "roomd/wire/ValueMsgpack.h"

namespace sf {

// Receiver groups of a remote call. The buffered ones are also stored by the room and
// replayed, in sending order, to every player who joins later.
enum class RpcTarget : std::uint8_t { All, Others, AllBuffered, OthersBuffered };

enum class RoomOperation : std::uint8_t { CreateRoom, JoinRoom, JoinRandomRoom };

enum class RoomErrorCode : std::uint8_t {
    InvalidRequest,
    NotReady,  // not connected yet, or already in a room
    RoomNotFound,
    RoomFull,
    RoomClosed,
    NameTaken,
    NoMatchingRoom,
    ServerFull,
};

enum class DisconnectCause : std::uint8_t {
    None,
    ClientRequested,
    ConnectionLost,
    ConnectFailed,
    VersionMismatch,
    UnknownApplication,
    Flooding,
    MalformedTraffic,
    ServerShutdown,
    ReplacedBySession,
    TooManyConnections,  // the address holds its share of connections, or the server is full
    HandshakeTimedOut,   // connected but never asked for a session in time
};

const char* DescribeRpcTarget(RpcTarget target);
const char* DescribeErrorCode(RoomErrorCode code);
const char* DescribeDisconnectCause(DisconnectCause cause);

}  // namespace sf

SF_WIRE_ENUM(sf::RpcTarget, sf::RpcTarget::OthersBuffered)
SF_WIRE_ENUM(sf::RoomOperation, sf::RoomOperation::JoinRandomRoom)
SF_WIRE_ENUM(sf::RoomErrorCode, sf::RoomErrorCode::ServerFull)
SF_WIRE_ENUM(sf::DisconnectCause, sf::DisconnectCause::HandshakeTimedOut)

namespace sf {

struct RoomOptions {
    bool isVisible = true;
    bool isOpen = true;
    std::int32_t maxPlayers = 0;  // 0: the server's limit
    std::int32_t sendRate = 20;   // state stream updates per second
    std::vector<std::string> lobbyPropertyKeys;
    bool operator==(const RoomOptions&) const = default;
    MSGPACK_DEFINE(isVisible, isOpen, maxPlayers, sendRate, lobbyPropertyKeys)
};

struct PlayerRecord {
    std::int32_t actorNumber = 0;
    std::string nickname;
    ValueMap properties;
    bool isInactive = false;  // dropped; the slot waits for the same session to come back
    MSGPACK_DEFINE(actorNumber, nickname, properties, isInactive)
};

struct RoomListEntry {
    std::string name;
    std::int32_t playerCount = 0;
    std::int32_t maxPlayers = 0;
    bool isOpen = true;
    ValueMap lobbyProperties;
    bool operator==(const RoomListEntry&) const = default;
    MSGPACK_DEFINE(name, playerCount, maxPlayers, isOpen, lobbyProperties)
};

// ---- client to server

// The room protocol this build speaks. Version 1 had no protocolVersion field and no
// StreamBatchEvent; version 2 had no RemoteCallRefusedEvent and no RoomRedirectEvent.
// Older clients are refused with VersionMismatch instead of being fed packets they
// cannot read.
constexpr std::int32_t kRoomProtocolVersion = 3;

struct ConnectRequest {
    std::string appId;
    std::string gameVersion;
    std::int32_t protocolVersion = kRoomProtocolVersion;
    MSGPACK_DEFINE(appId, gameVersion, protocolVersion)
};

struct JoinLobbyRequest {
    MSGPACK_DEFINE()
};

struct CreateRoomRequest {
    std::string name;
    RoomOptions options;
    ValueMap properties;
    std::string nickname;
    ValueMap playerProperties;
    MSGPACK_DEFINE(name, options, properties, nickname, playerProperties)
};

struct JoinRoomRequest {
    std::string name;
    std::string nickname;
    ValueMap playerProperties;
    std::uint64_t rejoinToken = 0;  // from an earlier RoomJoinedEvent of this room; 0 for none
    MSGPACK_DEFINE(name, nickname, playerProperties, rejoinToken)
};

struct JoinRandomRoomRequest {
    ValueMap expectedProperties;
    std::int32_t expectedMaxPlayers = 0;  // 0: any
    std::string nickname;
    ValueMap playerProperties;
    MSGPACK_DEFINE(expectedProperties, expectedMaxPlayers, nickname, playerProperties)
};

struct LeaveRoomRequest {
    MSGPACK_DEFINE()
};

// Null values delete their keys.
struct SetRoomPropertiesRequest {
    ValueMap properties;
    MSGPACK_DEFINE(properties)
};

// `actorNumber` must be the sender's own.
struct SetPlayerPropertiesRequest {
    std::int32_t actorNumber = 0;
    ValueMap properties;
    MSGPACK_DEFINE(actorNumber, properties)
};

struct SetNicknameRequest {
    std::string nickname;
    MSGPACK_DEFINE(nickname)
};

// Master client only.
struct SetRoomStateRequest {
    bool isOpen = true;
    bool isVisible = true;
    MSGPACK_DEFINE(isOpen, isVisible)
};

struct RpcRequest {
    std::int32_t viewId = 0;
    std::string name;
    RpcTarget target = RpcTarget::All;
    ValueList args;
    MSGPACK_DEFINE(viewId, name, target, args)
};

// `actorNumber` must be the sender's own.
struct RemoveBufferedCallsRequest {
    std::int32_t actorNumber = 0;
    MSGPACK_DEFINE(actorNumber)
};

// `viewId` must belong to the sender (actor number * 1000 + n).
struct StreamStateRequest {
    std::int32_t viewId = 0;
    ValueList values;
    MSGPACK_DEFINE(viewId, values)
};

using ClientMessage =
    std::variant<ConnectRequest, JoinLobbyRequest, CreateRoomRequest, JoinRoomRequest, JoinRandomRoomRequest,
                 LeaveRoomRequest, SetRoomPropertiesRequest, SetPlayerPropertiesRequest, SetNicknameRequest,
                 SetRoomStateRequest, RpcRequest, RemoveBufferedCallsRequest, StreamStateRequest>;

// ---- server to client

struct ConnectResponse {
    bool isAccepted = false;
    DisconnectCause refusal = DisconnectCause::None;
    std::string reason;
    MSGPACK_DEFINE(isAccepted, refusal, reason)
};

struct LobbyJoinedEvent {
    MSGPACK_DEFINE()
};

struct RoomListEvent {
    std::vector<RoomListEntry> rooms;
    MSGPACK_DEFINE(rooms)
};

struct RoomJoinedEvent {
    std::string name;
    bool isCreated = false;
    std::int32_t actorNumber = 0;
    std::int32_t masterActorNumber = 0;
    RoomOptions options;
    ValueMap properties;
    std::vector<PlayerRecord> players;  // everyone in the room, the joiner included
    std::uint64_t rejoinToken = 0;
    MSGPACK_DEFINE(name, isCreated, actorNumber, masterActorNumber, options, properties, players, rejoinToken)
};

struct OperationFailedEvent {
    RoomOperation operation = RoomOperation::JoinRoom;
    RoomErrorCode code = RoomErrorCode::InvalidRequest;
    std::string message;
    MSGPACK_DEFINE(operation, code, message)
};

struct PlayerEnteredEvent {
    PlayerRecord player;
    MSGPACK_DEFINE(player)
};

struct PlayerLeftEvent {
    std::int32_t actorNumber = 0;
    bool isInactive = false;  // true: dropped, the slot is kept for a rejoin
    MSGPACK_DEFINE(actorNumber, isInactive)
};

struct MasterChangedEvent {
    std::int32_t actorNumber = 0;
    MSGPACK_DEFINE(actorNumber)
};

struct RoomPropertiesChangedEvent {
    std::int32_t senderActorNumber = 0;
    ValueMap changes;
    MSGPACK_DEFINE(senderActorNumber, changes)
};

struct PlayerPropertiesChangedEvent {
    std::int32_t actorNumber = 0;
    ValueMap changes;
    MSGPACK_DEFINE(actorNumber, changes)
};

struct NicknameChangedEvent {
    std::int32_t actorNumber = 0;
    std::string nickname;
    MSGPACK_DEFINE(actorNumber, nickname)
};

struct RoomStateChangedEvent {
    bool isOpen = true;
    bool isVisible = true;
    MSGPACK_DEFINE(isOpen, isVisible)
};

struct RpcEvent {
    std::int32_t senderActorNumber = 0;
    std::int32_t viewId = 0;
    std::string name;
    ValueList args;
    MSGPACK_DEFINE(senderActorNumber, viewId, name, args)
};

struct StreamStateEvent {
    std::int32_t senderActorNumber = 0;
    std::int32_t viewId = 0;
    ValueList values;
    MSGPACK_DEFINE(senderActorNumber, viewId, values)
};

// The state updates bound for one peer within one turn of the server's loop, so a busy
// server sends one datagram to each peer instead of one per update. A receiver treats
// it exactly as its updates arriving one by one, in order.
struct StreamBatchEvent {
    std::vector<StreamStateEvent> updates;
    MSGPACK_DEFINE(updates)
};

struct LeftRoomEvent {
    MSGPACK_DEFINE()
};

// Sent just before the server closes a connection.
struct DisconnectNoticeEvent {
    DisconnectCause cause = DisconnectCause::None;
    std::string reason;
    MSGPACK_DEFINE(cause, reason)
};

// A buffered call the room would not store (its budget, or the sender's share of it, is
// spent). The call went to nobody: a late joiner would otherwise see a different room.
struct RemoteCallRefusedEvent {
    std::int32_t viewId = 0;
    std::string name;
    std::string reason;
    MSGPACK_DEFINE(viewId, name, reason)
};

// The room asked for lives on another loop of the server: connect to `host`:`port` and
// ask again there. `name` is the room to join (for a random join, the room found).
struct RoomRedirectEvent {
    RoomOperation operation = RoomOperation::JoinRoom;
    std::string name;
    std::string host;
    std::uint16_t port = 0;
    MSGPACK_DEFINE(operation, name, host, port)
};

using ServerMessage =
    std::variant<ConnectResponse, LobbyJoinedEvent, RoomListEvent, RoomJoinedEvent, OperationFailedEvent,
                 PlayerEnteredEvent, PlayerLeftEvent, MasterChangedEvent, RoomPropertiesChangedEvent,
                 PlayerPropertiesChangedEvent, NicknameChangedEvent, RoomStateChangedEvent, RpcEvent,
                 StreamStateEvent, LeftRoomEvent, DisconnectNoticeEvent, StreamBatchEvent,
                 RemoteCallRefusedEvent, RoomRedirectEvent>;

}  // namespace sf
