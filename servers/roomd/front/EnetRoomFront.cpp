#include "roomd/front/EnetRoomFront.h"

#include <arpa/inet.h>
#include <enet/enet.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include "base/Log.h"

namespace sf {
namespace {

// Room for the largest server message; client packets beyond their own limit still
// reach the core, to be counted.
constexpr std::size_t kTransportPacketLimit = kMaxServerPacketBytes;
constexpr int kSocketBufferBytes = 4 * 1024 * 1024;  // the system may grant less
// ENet's most datagrams read in one service, and the further services a turn may take.
constexpr std::uint32_t kEnetReadsPerService = 256;
constexpr int kMaxExtraServices = 32;
// What ServiceAndHandle returns when ENet stopped reading at a connection's event.
constexpr int kStoppedAtConnection = 2;

PeerId PeerIdOf(const ENetPeer* peer) {
    return static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(peer->data));
}

}  // namespace

EnetRoomFront::EnetRoomFront(RoomServer& server, EnetRoomFrontSettings settings)
    : server(server), settings(std::move(settings)) {}

EnetRoomFront::~EnetRoomFront() {
    for (const HeldMessage& held : heldMessages) {
        if (held.packet->referenceCount == 0) enet_packet_destroy(held.packet);
    }
    if (host) enet_host_destroy(host);
}

bool EnetRoomFront::Start(std::string& error) {
    if (!library.isReady()) {
        error = "ENet is not available";
        return false;
    }
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, settings.bindHost.c_str()) != 0) {
        error = "cannot read the bind address " + settings.bindHost;
        return false;
    }
    address.port = settings.port;
    host = enet_host_create(&address, settings.maxPeers, kRoomChannelCount, 0, 0);
    if (!host) {
        error = "cannot bind UDP " + settings.bindHost + ":" + std::to_string(settings.port);
        return false;
    }
    host->maximumPacketSize = kTransportPacketLimit;
    // ENet's own cap counts every peer of an address, refused ones on their way out too.
    host->duplicatePeers = settings.maxConnectionsPerAddress + settings.maxHandshakesPerAddress;
    // Thousands of peers share this one socket; ENet's default buffers overflow in a busy turn.
    enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, kSocketBufferBytes);
    enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, kSocketBufferBytes);
    ENetAddress bound{};
    if (enet_socket_get_address(host->socket, &bound) != 0) {
        error = "cannot read the bound port";
        return false;
    }
    boundPort = bound.port;
    startTime = std::chrono::steady_clock::now();
    return true;
}

double EnetRoomFront::Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - startTime).count();
}

void EnetRoomFront::Poll(std::uint32_t timeoutMilliseconds) {
    if (!host) return;
    if (settings.minTurnSeconds > 0) {
        const double wait = lastTurnTime + settings.minTurnSeconds - Now();
        if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
    lastTurnTime = Now();
    ++turn;
    // Never sleep through a tick: the state updates gathered for it are due then.
    double due = std::numeric_limits<double>::infinity();
    if (!batchedPeers.empty()) due = nextStreamFlushTime;
    if (!heldMessages.empty()) due = std::min(due, nextTickTime);
    if (due < std::numeric_limits<double>::infinity()) {
        const double untilDue = due - lastTurnTime;
        timeoutMilliseconds = std::min<std::uint32_t>(
            timeoutMilliseconds, untilDue <= 0 ? 0 : static_cast<std::uint32_t>(untilDue * 1000) + 1);
    }
    // ENet's service stops reading the socket at the first datagram that connects or
    // disconnects a peer, and reads at most kEnetReadsPerService datagrams otherwise. In a
    // burst of connections (every player of a match dialing the first loop at once) one
    // service a turn would read a datagram or so a turn, the socket's buffer would
    // overflow and connected players would time out; so the turn services again while
    // the last service stopped early, a bounded number of times.
    std::uint32_t readBefore = host->totalReceivedPackets;
    int result = ServiceAndHandle(timeoutMilliseconds);
    for (int extra = 0;
         extra < kMaxExtraServices && result >= 0 &&
         (result == kStoppedAtConnection || host->totalReceivedPackets - readBefore >= kEnetReadsPerService);
         ++extra) {
        readBefore = host->totalReceivedPackets;
        result = ServiceAndHandle(0);
        ++stats.extraServices;
    }
    if (result < 0) LogError("roomd: ENet service failed");
    if (!handshakes.empty()) ForgetHandshakesDone();
    server.Update(Now());
    SendDeliveries();
    const double now = Now();
    SendDueStreamBatches(now, false);
    if (now >= nextTickTime) {
        if (!heldMessages.empty()) {
            SendHeldMessages();
            // Out now rather than with the next turn's sweep: the tick already waited.
            enet_host_flush(host);
        }
        // Keep the cadence, but never try to catch up on a long turn.
        nextTickTime =
            now - nextTickTime > TickSeconds() ? now + TickSeconds() : nextTickTime + TickSeconds();
    }
    ApplyDisconnects();
    // No flush here: the next service sends everything queued in the same sweep over
    // the peers, and with thousands of peers each sweep is the front's largest cost.
}

int EnetRoomFront::ServiceAndHandle(std::uint32_t timeoutMilliseconds) {
    ENetEvent event;
    const int serviced = enet_host_service(host, &event, timeoutMilliseconds);
    if (serviced <= 0) return serviced;
    // ENet hands over the event that stopped its read first.
    const int result = event.type == ENET_EVENT_TYPE_CONNECT || event.type == ENET_EVENT_TYPE_DISCONNECT
                           ? kStoppedAtConnection
                           : serviced;
    while (true) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                HandleConnect(event.peer);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                HandleDisconnect(event.peer,
                                 event.data != static_cast<enet_uint32>(DisconnectCause::ClientRequested));
                break;
            case ENET_EVENT_TYPE_RECEIVE: {
                const PeerId id = PeerIdOf(event.peer);
                const std::span<const std::uint8_t> bytes(event.packet->data, event.packet->dataLength);
                if (id != 0) server.HandlePacket(id, bytes, Now());
                enet_packet_destroy(event.packet);
                break;
            }
            case ENET_EVENT_TYPE_NONE:
                break;
        }
        // Replies wait for the end of the turn (a socket read of ENet's or a few, some
        // hundred datagrams each), so the state updates of the whole turn share datagrams.
        const int more = enet_host_check_events(host, &event);
        if (more < 0) return more;
        if (more == 0) break;
    }
    return result;
}

void EnetRoomFront::HandleConnect(ENetPeer* peer) {
    const std::uint32_t address = peer->address.host;
    stats.peakPeers = std::max<std::uint64_t>(stats.peakPeers, host->connectedPeers);
    std::uint64_t* capCounter = nullptr;
    if (const std::string refusal = RefusalFor(address, capCounter); !refusal.empty()) {
        ++stats.connectionsRefused;
        ++*capCounter;
        // Counted, logged only now and then: a flood of connections must not flood the log.
        if (stats.connectionsRefused <= 5 || stats.connectionsRefused % 1000 == 0) {
            char text[INET_ADDRSTRLEN] = "?";
            enet_address_get_host_ip(&peer->address, text, sizeof(text));
            LogWarning("roomd: connection from " + std::string(text) + " refused: " + refusal + " (" +
                       std::to_string(stats.connectionsRefused) + " refused so far)");
        }
        peer->data = nullptr;
        enet_peer_disconnect(peer, static_cast<enet_uint32>(DisconnectCause::TooManyConnections));
        return;
    }
    const PeerId id = nextPeerId++;
    peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
    enet_peer_timeout(peer, 0, settings.peerTimeoutMilliseconds, settings.peerTimeoutMilliseconds);
    // ENet would otherwise drop unreliable packets at random whenever a round trip runs
    // long; the front sheds state updates itself, by receiver and by sender.
    enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_SCALE,
                                 0);
    peers[id] = peer;
    ++connectionsByAddress[address];
    handshakes[id] = address;
    server.ConnectPeer(id, Now());
}

std::string EnetRoomFront::RefusalFor(std::uint32_t address, std::uint64_t*& counter) {
    const auto held = connectionsByAddress.find(address);
    const std::size_t connections = held == connectionsByAddress.end() ? 0 : held->second;
    counter = &stats.refusedForAddress;
    if (connections >= settings.maxConnectionsPerAddress) {
        return "the address holds its " + std::to_string(settings.maxConnectionsPerAddress) + " connections";
    }
    const std::size_t ownHandshakes = static_cast<std::size_t>(std::count_if(
        handshakes.begin(), handshakes.end(), [&](const auto& entry) { return entry.second == address; }));
    if (ownHandshakes >= settings.maxHandshakesPerAddress) {
        return "the address has " + std::to_string(ownHandshakes) + " connections without a session yet";
    }
    counter = &stats.refusedForHandshakes;
    if (handshakes.size() >= settings.maxHandshakes) return "too many connections without a session yet";
    counter = &stats.refusedForKeptSeats;
    const std::size_t reserved = std::min(settings.seatsForNewAddresses, settings.maxPeers / 4);
    if (connections > 0 && peers.size() + reserved >= settings.maxPeers) {
        return "the last seats are kept for new addresses";
    }
    return {};
}

void EnetRoomFront::ForgetHandshakesDone() {
    std::erase_if(handshakes, [&](const auto& entry) { return server.IsAccepted(entry.first); });
}

void EnetRoomFront::HandleDisconnect(ENetPeer* peer, bool isConnectionLost) {
    const PeerId id = PeerIdOf(peer);
    peer->data = nullptr;
    if (id == 0) return;
    peers.erase(id);
    handshakes.erase(id);
    if (const auto held = connectionsByAddress.find(peer->address.host);
        held != connectionsByAddress.end() && --held->second == 0) {
        connectionsByAddress.erase(held);
    }
    outputs.erase(id);
    server.DisconnectPeer(
        id, isConnectionLost ? DisconnectCause::ConnectionLost : DisconnectCause::ClientRequested, Now());
}

// What ENet still holds for the peer: reliable data sent but not acknowledged, and
// every command not yet sent.
std::size_t EnetRoomFront::QueuedBytes(const ENetPeer* peer) {
    std::size_t bytes = peer->reliableDataInTransit;
    ENetList* queue = const_cast<ENetList*>(&peer->outgoingCommands);
    for (ENetListIterator it = enet_list_begin(queue); it != enet_list_end(queue); it = enet_list_next(it)) {
        bytes += reinterpret_cast<const ENetOutgoingCommand*>(it)->fragmentLength;
    }
    return bytes;
}

EnetRoomFront::PeerOutput& EnetRoomFront::OutputOf(PeerId id, ENetPeer* peer) {
    PeerOutput& output = outputs[id];
    if (output.measuredTurn != turn) {
        output.measuredTurn = turn;
        output.queuedBytes = QueuedBytes(peer);
    }
    return output;
}

void EnetRoomFront::SendDeliveries() {
    // Kicking a flooder queues its notice and its room's news; they go out in this turn too.
    for (int round = 0; round < 2; ++round) {
        std::vector<Delivery> deliveries = server.TakeDeliveries();
        if (deliveries.empty()) break;
        for (Delivery& delivery : deliveries) {
            if (delivery.sender != 0 && cutSenders.contains(delivery.sender)) continue;
            if (std::holds_alternative<StreamStateEvent>(delivery.message)) {
                QueueStreamUpdate(delivery);
            } else {
                SendReliable(delivery);
            }
        }
    }
    cutSenders.clear();
}

void EnetRoomFront::SendReliable(const Delivery& delivery) {
    const Packet bytes = EncodeServerMessage(delivery.message);
    const RoomChannel channel = ChannelOf(delivery.message);
    const enet_uint32 flags = channel == RoomChannel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
    if (delivery.sender != 0) {
        // A relayed call that would push a receiver past its bound: the peer keeping it
        // there is cut off, and when that is this call's sender the call goes nowhere.
        for (const PeerId id : delivery.peers) {
            const auto found = peers.find(id);
            if (found == peers.end()) continue;
            PeerOutput& output = OutputOf(id, found->second);
            if (output.queuedBytes + bytes.size() <= settings.maxQueuedBytesPerPeer) continue;
            if (CutHeaviestSender(id) == delivery.sender) return;
        }
    }
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
    if (!packet) return;
    for (const PeerId id : delivery.peers) {
        if (const auto output = outputs.find(id); output != outputs.end())
            output->second.queuedBytes += bytes.size();
    }
    heldMessages.push_back({packet, channel, delivery.peers});
    if (!settings.isReliableOnTick) SendHeldMessages();
}

void EnetRoomFront::SendHeldMessages() {
    for (HeldMessage& held : heldMessages) {
        for (const PeerId id : held.peers) {
            const auto found = peers.find(id);
            if (found != peers.end())
                enet_peer_send(found->second, static_cast<enet_uint8>(held.channel), held.packet);
        }
        // ENet frees a packet once every peer has sent it; one nobody took is ours to free.
        if (held.packet->referenceCount == 0) enet_packet_destroy(held.packet);
    }
    heldMessages.clear();
}

PeerId EnetRoomFront::CutHeaviestSender(PeerId receiver) {
    const auto [heaviest, rate] = server.HeaviestSenderBeside(receiver);
    // A receiver that is merely slow, among players who send what the game sends, cuts nobody.
    if (heaviest == 0 || rate < settings.floodSuspectBytesPerSecond) return 0;
    ++stats.floodersCut;
    cutSenders.insert(heaviest);
    server.Disconnect(heaviest, DisconnectCause::Flooding,
                      "keeps a receiver's queue over its bound (" + std::to_string(static_cast<int>(rate)) +
                          " bytes a second)");
    return heaviest;
}

void EnetRoomFront::QueueStreamUpdate(const Delivery& delivery) {
    const Packet update = EncodeStreamUpdate(std::get<StreamStateEvent>(delivery.message));
    for (const PeerId id : delivery.peers) {
        const auto found = peers.find(id);
        if (found == peers.end()) continue;
        PeerOutput& output = OutputOf(id, found->second);
        // A receiver falling behind loses state updates first, the heaviest sender's
        // before anyone's, and never a call.
        if (output.queuedBytes >= settings.maxQueuedBytesPerPeer / 2) {
            if (output.queuedBytes >= settings.maxQueuedBytesPerPeer ||
                server.HeaviestSenderBeside(id).first == delivery.sender) {
                ++stats.streamUpdatesShed;
                continue;
            }
        }
        StreamBatchWriter& batch = output.batch;
        if (!output.isListed) {
            output.isListed = true;
            output.flushTime = NextFlushTime(id, lastTurnTime);
            nextStreamFlushTime =
                batchedPeers.empty() ? output.flushTime : std::min(nextStreamFlushTime, output.flushTime);
            batchedPeers.push_back(id);
        } else if (batch.Count() > 0 && batch.BodyBytes() + update.size() > kStreamBatchBytes) {
            SendStreamBatch(id, batch);  // stays listed until its tick
        }
        batch.Add(update);
    }
}

void EnetRoomFront::SendStreamBatch(PeerId id, StreamBatchWriter& batch) {
    ++stats.streamBatchesSent;
    stats.streamUpdatesSent += batch.Count();
    const std::span<const std::uint8_t> bytes = batch.Finish();
    const auto found = peers.find(id);
    if (found == peers.end()) return;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), 0);
    if (!packet) return;
    enet_peer_send(found->second, static_cast<enet_uint8>(RoomChannel::Stream), packet);
    if (packet->referenceCount == 0) enet_packet_destroy(packet);
}

// Each peer's tick falls at its own phase, so a loop sends a thirty-second of its
// datagrams at a time instead of all of them in one burst whose last datagram would
// leave late; every update still waits at most one tick.
double EnetRoomFront::NextFlushTime(PeerId id, double now) const {
    constexpr int kPhases = 32;
    const double tick = TickSeconds();
    if (tick < 0.001) return now;  // a tick shorter than a turn: every turn's end
    const double phase = static_cast<double>(id % kPhases) * tick / kPhases;
    return phase + tick * std::ceil((now - phase) / tick);
}

void EnetRoomFront::SendDueStreamBatches(double now, bool isEveryBatch) {
    std::size_t kept = 0;
    double earliest = std::numeric_limits<double>::infinity();
    for (const PeerId id : batchedPeers) {
        const auto output = outputs.find(id);
        if (output == outputs.end()) continue;
        PeerOutput& due = output->second;
        if (isEveryBatch || due.flushTime <= now) {
            if (due.batch.Count() > 0) SendStreamBatch(id, due.batch);
            due.isListed = false;
            continue;
        }
        earliest = std::min(earliest, due.flushTime);
        batchedPeers[kept++] = id;
    }
    batchedPeers.resize(kept);
    nextStreamFlushTime = earliest;
}

void EnetRoomFront::ApplyDisconnects() {
    std::vector<PeerDisconnect> disconnects = server.TakeDisconnects();
    if (disconnects.empty()) return;
    // ENet closes a peer with nothing queued at once: its notice must be queued first.
    SendHeldMessages();
    for (const PeerDisconnect& disconnect : disconnects) {
        const auto found = peers.find(disconnect.peer);
        if (found == peers.end()) continue;
        // After the queued notice has gone out; the core already treats the peer as gone.
        enet_peer_disconnect_later(found->second, static_cast<enet_uint32>(disconnect.cause));
    }
}

void EnetRoomFront::Stop(std::uint32_t graceMilliseconds) {
    if (!host) return;
    server.Shutdown();
    SendDeliveries();
    SendHeldMessages();
    SendDueStreamBatches(Now(), true);
    ApplyDisconnects();
    enet_host_flush(host);
    const double deadline = Now() + graceMilliseconds / 1000.0;
    ENetEvent event;
    while (!peers.empty() && Now() < deadline) {
        if (enet_host_service(host, &event, 10) <= 0) continue;
        if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        if (event.type == ENET_EVENT_TYPE_DISCONNECT) HandleDisconnect(event.peer, false);
    }
    for (const auto& [id, peer] : peers) enet_peer_reset(peer);
    peers.clear();
    connectionsByAddress.clear();
    handshakes.clear();
}

}  // namespace sf
