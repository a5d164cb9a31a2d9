#include "roomd/front/EnetRoomFront.h"

#include <enet/enet.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

#include "platform/core/Log.h"

namespace sf {
namespace {

// Room for the largest server message; client packets beyond their own limit still
// reach the core, to be counted.
constexpr std::size_t kTransportPacketLimit = kMaxServerPacketBytes;
constexpr int kSocketBufferBytes = 4 * 1024 * 1024;  // the system may grant less

PeerId PeerIdOf(const ENetPeer* peer) {
    return static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(peer->data));
}

}  // namespace

EnetRoomFront::EnetRoomFront(RoomServer& server, EnetRoomFrontSettings settings)
    : server(server), settings(std::move(settings)) {}

EnetRoomFront::~EnetRoomFront() {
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
    ENetEvent event;
    int result = enet_host_service(host, &event, timeoutMilliseconds);
    while (result > 0) {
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
        // Replies wait for the end of the turn (at most one socket read of ENet's, a few
        // hundred datagrams), so the state updates of the whole turn share datagrams.
        result = enet_host_check_events(host, &event);
    }
    if (result < 0) LogError("roomd: ENet service failed");
    if (!handshakes.empty()) ForgetHandshakesDone();
    server.Update(Now());
    SendDeliveries();
    ApplyDisconnects();
    // No flush here: the next service sends everything queued in the same sweep over
    // the peers, and with thousands of peers each sweep is the front's largest cost.
}

void EnetRoomFront::HandleConnect(ENetPeer* peer) {
    const std::uint32_t address = peer->address.host;
    if (const std::string refusal = RefusalFor(address); !refusal.empty()) {
        ++stats.connectionsRefused;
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
    peers[id] = peer;
    ++connectionsByAddress[address];
    handshakes[id] = address;
    server.ConnectPeer(id, Now());
}

std::string EnetRoomFront::RefusalFor(std::uint32_t address) const {
    const auto held = connectionsByAddress.find(address);
    const std::size_t connections = held == connectionsByAddress.end() ? 0 : held->second;
    if (connections >= settings.maxConnectionsPerAddress) {
        return "the address holds its " + std::to_string(settings.maxConnectionsPerAddress) + " connections";
    }
    const std::size_t ownHandshakes = static_cast<std::size_t>(std::count_if(
        handshakes.begin(), handshakes.end(), [&](const auto& entry) { return entry.second == address; }));
    if (ownHandshakes >= settings.maxHandshakesPerAddress) {
        return "the address has " + std::to_string(ownHandshakes) + " connections without a session yet";
    }
    if (handshakes.size() >= settings.maxHandshakes) return "too many connections without a session yet";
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
    streamBatches.erase(id);
    server.DisconnectPeer(
        id, isConnectionLost ? DisconnectCause::ConnectionLost : DisconnectCause::ClientRequested, Now());
}

void EnetRoomFront::SendDeliveries() {
    for (Delivery& delivery : server.TakeDeliveries()) {
        if (std::holds_alternative<StreamStateEvent>(delivery.message)) {
            QueueStreamUpdate(delivery);
            continue;
        }
        const Packet bytes = EncodeServerMessage(delivery.message);
        const RoomChannel channel = ChannelOf(delivery.message);
        const enet_uint32 flags = channel == RoomChannel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
        if (!packet) continue;
        for (const PeerId id : delivery.peers) {
            const auto found = peers.find(id);
            if (found != peers.end()) enet_peer_send(found->second, static_cast<enet_uint8>(channel), packet);
        }
        // ENet frees a packet once every peer has sent it; one nobody took is ours to free.
        if (packet->referenceCount == 0) enet_packet_destroy(packet);
    }
    SendStreamBatches();
}

void EnetRoomFront::QueueStreamUpdate(const Delivery& delivery) {
    const Packet update = EncodeStreamUpdate(std::get<StreamStateEvent>(delivery.message));
    for (const PeerId id : delivery.peers) {
        if (!peers.contains(id)) continue;
        StreamBatchWriter& batch = streamBatches[id];
        if (batch.Count() == 0) {
            batchedPeers.push_back(id);
        } else if (batch.BodyBytes() + update.size() > kStreamBatchBytes) {
            SendStreamBatch(id, batch);  // stays listed for the rest of the turn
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

void EnetRoomFront::SendStreamBatches() {
    for (const PeerId id : batchedPeers) {
        const auto batch = streamBatches.find(id);
        if (batch != streamBatches.end() && batch->second.Count() > 0) SendStreamBatch(id, batch->second);
    }
    batchedPeers.clear();
}

void EnetRoomFront::ApplyDisconnects() {
    for (const PeerDisconnect& disconnect : server.TakeDisconnects()) {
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
