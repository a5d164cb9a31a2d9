// The network front of one room loop: moves packets between ENet peers and its
// RoomServer core and guards the seats and the queues. Each Poll waits for traffic,
// hands every packet that came in to the core with the peer's server-side id (so a
// sender is always who ENet says it is), then sends what the core queued: one ENet
// packet per reliable delivery, shared by its receivers, and per peer one
// StreamBatchEvent of the state updates bound for it since the last tick (each update
// packed once), both once a tick, so a peer's traffic of a tick shares its datagrams. New connections past
// the per-address caps, and relayed traffic past a receiver's queue bound, are refused as
// EnetRoomFrontSettings says. Channels and the disconnect data are described in roomd/wire/WireCodec.h.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "roomd/core/RoomServer.h"
#include "roomd/front/EnetLibrary.h"

struct _ENetHost;
struct _ENetPeer;
struct _ENetPacket;

namespace sf {

// A stream batch is cut before it outgrows one datagram (ENet's default MTU is 1400 with
// its headers), so a lost datagram loses only the updates in it; a larger single update
// still goes alone, fragmented by ENet.
constexpr std::size_t kStreamBatchBytes = 1200;

struct EnetRoomFrontStats {
    std::uint64_t streamBatchesSent = 0;
    std::uint64_t streamUpdatesSent = 0;  // one per receiving peer
    std::uint64_t connectionsRefused = 0;
    // The refusals by cap: an address's connections or handshakes, the handshakes of
    // all addresses, the seats kept for new addresses.
    std::uint64_t refusedForAddress = 0;
    std::uint64_t refusedForHandshakes = 0;
    std::uint64_t refusedForKeptSeats = 0;
    std::uint64_t extraServices = 0;      // services a turn took past its first, whose read stopped early
    std::uint64_t peakPeers = 0;          // connections held at once, refused ones on their way out included
    std::uint64_t streamUpdatesShed = 0;  // not sent to a receiver that fell behind
    std::uint64_t floodersCut = 0;
};

struct EnetRoomFrontSettings {
    std::string bindHost = "127.0.0.1";
    std::uint16_t port = 0;  // 0: a free port chosen by the system
    std::size_t maxPeers = 4000;
    // One address may not fill the server: it holds at most this many connections, of
    // which this many may still be in their handshake (connected, no session yet), and
    // the last seats go only to addresses that hold none. Beyond these a connection is
    // refused with TooManyConnections; ENet itself drops handshakes past both caps.
    std::size_t maxConnectionsPerAddress = 32;
    std::size_t maxHandshakesPerAddress = 8;
    std::size_t maxHandshakes = 256;
    std::size_t seatsForNewAddresses = 400;  // at most a quarter of maxPeers
    // State updates bound for a peer leave together once a tick (each peer's tick at its
    // own phase), at most one datagram each while they fit; reliable messages leave at the end of the turn,
    // or with the tick's updates (sharing their datagram, up to a tick later) when isReliableOnTick.
    double tickHz = 30;
    bool isReliableOnTick = false;
    // Each turn of the loop costs ENet two sweeps over every peer, so a busy loop takes a
    // turn at most this often and reads what came meanwhile in one go.
    double minTurnSeconds = 0.001;
    // What ENet may hold for one receiver (sent and unacknowledged, or not sent yet).
    // Past half of it the receiver loses state updates, the heaviest sender's first;
    // a relayed call past all of it cuts off the peer of its room sending the most, if
    // that peer sends more than the game ever does.
    std::size_t maxQueuedBytesPerPeer = 64 * 1024;
    double floodSuspectBytesPerSecond = 4 * 1024;
    // How long an unanswered peer lives before it counts as dropped.
    std::uint32_t peerTimeoutMilliseconds = 10000;
};

class EnetRoomFront {
public:
    EnetRoomFront(RoomServer& server, EnetRoomFrontSettings settings);
    ~EnetRoomFront();
    EnetRoomFront(const EnetRoomFront&) = delete;
    EnetRoomFront& operator=(const EnetRoomFront&) = delete;

    // Binds the socket; false with `error` set when it cannot.
    bool Start(std::string& error);
    std::uint16_t port() const { return boundPort; }

    // One turn of the loop: waits up to `timeoutMilliseconds` for traffic.
    void Poll(std::uint32_t timeoutMilliseconds);
    // Tells every peer the server stops, and lets the notices go out for up to `graceMilliseconds`.
    void Stop(std::uint32_t graceMilliseconds);

    double Now() const;
    const EnetRoomFrontStats& Stats() const { return stats; }

private:
    // One ENet service and every event it brings: 2 when its read stopped at a peer
    // connecting or disconnecting, 1 for other events, 0 for none, negative on failure.
    int ServiceAndHandle(std::uint32_t timeoutMilliseconds);
    void HandleConnect(_ENetPeer* peer);
    // Why a new connection from `address` is refused (counted in `counter`), or empty when it may stay.
    std::string RefusalFor(std::uint32_t address, std::uint64_t*& counter);
    void ForgetHandshakesDone();
    void HandleDisconnect(_ENetPeer* peer, bool isConnectionLost);
    struct PeerOutput {
        StreamBatchWriter batch;
        std::size_t queuedBytes = 0;  // as measured at `measuredTurn`, plus what this turn added
        std::uint64_t measuredTurn = 0;
        bool isListed = false;  // in batchedPeers, to be sent at flushTime
        double flushTime = 0;
    };

    double TickSeconds() const { return 1.0 / settings.tickHz; }
    static std::size_t QueuedBytes(const _ENetPeer* peer);
    PeerOutput& OutputOf(PeerId id, _ENetPeer* peer);
    void SendDeliveries();
    void SendReliable(const Delivery& delivery);
    void SendHeldMessages();
    // Disconnects the heaviest sender of the receiver's room if it sends suspiciously
    // much; that peer, or 0.
    PeerId CutHeaviestSender(PeerId receiver);
    void QueueStreamUpdate(const Delivery& delivery);
    void SendStreamBatch(PeerId id, StreamBatchWriter& batch);
    double NextFlushTime(PeerId id, double now) const;
    void SendDueStreamBatches(double now, bool isEveryBatch);
    void ApplyDisconnects();

    RoomServer& server;
    EnetRoomFrontSettings settings;
    EnetLibrary library;
    _ENetHost* host = nullptr;
    std::uint16_t boundPort = 0;
    PeerId nextPeerId = 1;
    std::map<PeerId, _ENetPeer*> peers;
    std::unordered_map<std::uint32_t, std::size_t> connectionsByAddress;
    std::unordered_map<PeerId, std::uint32_t> handshakes;  // connected, no session yet: its address
    // Writers stay allocated between turns; `batchedPeers` lists those holding updates.
    std::unordered_map<PeerId, PeerOutput> outputs;
    std::vector<PeerId> batchedPeers;
    struct HeldMessage {
        _ENetPacket* packet;
        RoomChannel channel;
        std::vector<PeerId> peers;
    };
    std::vector<HeldMessage> heldMessages;  // until the tick
    std::set<PeerId> cutSenders;            // cut off in this turn: what they sent goes nowhere
    std::uint64_t turn = 0;
    double nextTickTime = 0;
    double nextStreamFlushTime = 0;  // the earliest of the listed peers' flush times
    double lastTurnTime = 0;
    EnetRoomFrontStats stats;
    std::chrono::steady_clock::time_point startTime = std::chrono::steady_clock::now();
};

}  // namespace sf
