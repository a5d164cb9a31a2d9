// The room server without a network: peers are ids, time is a number of seconds the
// caller passes in, and every answer is a Delivery queued for the caller to send. The
// same inputs always give the same outputs, so tests drive it directly and the ENet
// front (EnetRoomFront) only moves bytes. The sender of every call and property change
// is the server's own record of the peer; nothing a peer sends can name another player.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "roomd/core/FloodGuard.h"
#include "roomd/core/Room.h"
#include "roomd/core/RoomDirectory.h"
#include "roomd/wire/WireCodec.h"

namespace sf {

struct RoomServerSettings {
    std::string appId = "squadfall";
    std::string gameVersion = "1.0";
    int maxRooms = 1000;
    int maxPlayersPerRoom = 32;
    double playerTtlSeconds = 60;  // how long a dropped player's slot waits for a rejoin
    // Buffered calls a room keeps for late joiners, in calls and encoded bytes, and each
    // player's share of them; a call past either is refused to its sender. The game
    // buffers a spawn, a team pick and a start or finish call per player, a few hundred
    // bytes, so these leave a wide margin and bound a room's stored calls to 64 KiB.
    std::size_t maxBufferedCallsPerRoom = 256;
    std::size_t maxBufferedBytesPerRoom = 64 * 1024;
    std::size_t maxBufferedCallsPerPlayer = 32;
    std::size_t maxBufferedBytesPerPlayer = 8 * 1024;
    std::size_t maxPropertiesPerMap = 64;
    // Encoded bytes of one property map (the room's, or one player's), so every room
    // joined and every room list fits in one server message.
    std::size_t maxPropertyBytes = 4096;
    std::size_t maxNameBytes = 64;
    // Sustained rates per peer, in packets and bytes, before it counts as flooding.
    FloodLimits flood;
    // A connection that has not asked for a session by then is closed, so idle
    // handshakes cannot hold seats.
    double handshakeTimeoutSeconds = 5;
    int maxMalformedPackets = 20;  // per peer, then it is disconnected
    double roomListIntervalSeconds = 1;
    // The loop this server is of a roomd with several, and the directory all its loops
    // share; without one the server has a directory of its own, as the only loop.
    int loop = 0;
    std::shared_ptr<RoomDirectory> directory;
    // Source of rejoin tokens; the default is the system's unpredictable source.
    std::function<std::uint64_t()> randomSource;
};

struct Delivery {
    std::vector<PeerId> peers;
    ServerMessage message;
    PeerId sender = 0;  // the peer whose call or state update this relays; 0 for the server's own
};

struct PeerDisconnect {
    PeerId peer = 0;
    DisconnectCause cause = DisconnectCause::None;
};

struct RoomServerStats {
    std::uint64_t peersConnected = 0;
    std::uint64_t peersTotal = 0;
    std::uint64_t roomsOpen = 0;
    std::uint64_t roomsCreated = 0;
    std::uint64_t roomsPeak = 0;
    std::uint64_t messagesHandled = 0;
    std::uint64_t messagesSent = 0;  // one per receiving peer
    std::uint64_t packetsMalformed = 0;
    std::uint64_t requestsRefused = 0;  // spoofed, unauthorised or out of place
    std::uint64_t peersKicked = 0;
    RoomServerStats& operator+=(const RoomServerStats& other);
};

std::string DescribeRoomServerStats(const RoomServerStats& stats);

class RoomServer {
public:
    explicit RoomServer(RoomServerSettings settings = {});

    void ConnectPeer(PeerId peer, double now);
    // The transport lost the peer or the peer closed it (cause ClientRequested).
    void DisconnectPeer(PeerId peer, DisconnectCause cause, double now);

    // Decodes one packet and handles it; unreadable packets are dropped and counted.
    void HandlePacket(PeerId peer, std::span<const std::uint8_t> packet, double now);
    void HandleMessage(PeerId peer, const ClientMessage& message, double now);
    // Drops and counts a packet the transport could not even hand over (too large).
    void RecordMalformedPacket(PeerId peer, const std::string& reason, double now);

    // Expires dropped players' slots and sends the lobby its room list when due.
    void Update(double now);
    // Tells every peer the server is stopping.
    void Shutdown();

    std::vector<Delivery> TakeDeliveries();
    std::vector<PeerDisconnect> TakeDisconnects();

    const RoomServerStats& Stats() const { return stats; }
    const Room* FindRoom(const std::string& name) const;
    std::string DescribeStats() const;

    // For the front's guards: whether the peer's session was accepted, closing a peer
    // with a cause, and the peer of the receiver's room sending the most bytes lately
    // (0 when the receiver is in no room) with that rate.
    bool IsAccepted(PeerId peer) const;
    void Disconnect(PeerId peer, DisconnectCause cause, const std::string& reason);
    std::pair<PeerId, double> HeaviestSenderBeside(PeerId receiver) const;

private:
    struct PeerState {
        explicit PeerState(const RoomServerSettings& settings) : flood(settings.flood) {}
        bool isAccepted = false;
        bool isInLobby = false;
        bool isClosing = false;
        std::string roomName;
        std::int32_t actorNumber = 0;
        FloodGuard flood;
        double connectedAt = 0;
        int malformedPackets = 0;
        int loggedDrops = 0;
    };

    // The peer's state when it is open and within its packet rate (else kicked), or null.
    PeerState* TakePacketFrom(PeerId peer, std::size_t bytes, double now);
    void Dispatch(PeerId peer, PeerState& state, const ClientMessage& message);
    void Handle(PeerId peer, PeerState& state, const ConnectRequest& request);
    void Handle(PeerId peer, PeerState& state, const JoinLobbyRequest& request);
    void Handle(PeerId peer, PeerState& state, const CreateRoomRequest& request);
    void Handle(PeerId peer, PeerState& state, const JoinRoomRequest& request);
    void Handle(PeerId peer, PeerState& state, const JoinRandomRoomRequest& request);
    void Handle(PeerId peer, PeerState& state, const LeaveRoomRequest& request);
    void Handle(PeerId peer, PeerState& state, const SetRoomPropertiesRequest& request);
    void Handle(PeerId peer, PeerState& state, const SetPlayerPropertiesRequest& request);
    void Handle(PeerId peer, PeerState& state, const SetNicknameRequest& request);
    void Handle(PeerId peer, PeerState& state, const SetRoomStateRequest& request);
    void Handle(PeerId peer, PeerState& state, const RpcRequest& request);
    void Handle(PeerId peer, PeerState& state, const RemoveBufferedCallsRequest& request);
    void Handle(PeerId peer, PeerState& state, const StreamStateRequest& request);

    void EnterRoom(PeerId peer, PeerState& state, Room& room, const std::string& nickname,
                   const ValueMap& playerProperties, bool isCreated);
    void RejoinRoom(PeerId peer, PeerState& state, Room& room, RoomPlayerSlot& slot,
                    const ValueMap& playerProperties);
    // Takes the peer out of its room: a full leave, or a dropped player whose slot is kept.
    void ExitRoom(PeerState& state, bool keepSlot, double now);
    void AnnounceMasterIfChanged(Room& room);
    void ExpireDroppedPlayers(double now);
    void ExpireHandshakes(double now);
    void SendRoomListIfDue(double now);
    RoomListEvent BuildRoomList() const;
    // Tells the directory what the lobby and random joins must know of the room.
    void PublishRoom(const Room& room);
    void Redirect(PeerId peer, RoomOperation operation, const std::string& name, const LoopAddress& address);
    void CloseRoomIfEmpty(const std::string& name);

    bool IsValidName(const std::string& name) const;
    bool IsValidPropertyMap(const ValueMap& properties) const;
    bool FitsAfterMerge(const ValueMap& current, const ValueMap& changes) const;
    Room* RoomOf(const PeerState& state);
    void Fail(PeerId peer, RoomOperation operation, RoomErrorCode code, const std::string& message);
    void Refuse(PeerId peer, PeerState& state, const std::string& reason);
    void Kick(PeerId peer, PeerState& state, DisconnectCause cause, const std::string& reason);
    void Send(PeerId peer, ServerMessage message);
    void Send(std::vector<PeerId> peers, ServerMessage message, PeerId sender = 0);
    void LogDrop(PeerId peer, PeerState& state, const std::string& reason);

    RoomServerSettings settings;
    std::map<PeerId, PeerState> peers;
    std::map<std::string, std::unique_ptr<Room>> rooms;
    std::uint64_t listedVersion = 0;  // of the directory, when the lobby last got the list
    double nextRoomListTime = 0;
    double nextExpiryTime = 0;
    double lastTime = 0;
    std::vector<Delivery> deliveries;
    std::vector<PeerDisconnect> disconnects;
    RoomServerStats stats;
};

}  // namespace sf
