// Test tools that speak to a real roomd process: the process itself (started on a
// free port, stopped with SIGTERM, its output kept), and a bare ENet peer that can
// send any bytes at all, valid or not, and wait for what comes back.
#pragma once

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "roomd/front/EnetLibrary.h"
#include "roomd/wire/WireCodec.h"

namespace sf::test {

class RoomdProcess {
public:
    explicit RoomdProcess(std::vector<std::string> arguments)
        : process(WithExecutable(std::move(arguments))) {
        // The first line names the port; the rest is collected on a thread so the pipe never fills.
        firstLine = process.ReadLine();
        const std::size_t colon = firstLine.rfind(':');
        if (firstLine.starts_with("roomd listening on ") && colon != std::string::npos) {
            port = static_cast<std::uint16_t>(std::stoi(firstLine.substr(colon + 1)));
        }
        reader = std::thread([this] {
            for (std::string line = process.ReadLine(); !line.empty(); line = process.ReadLine()) {
                std::lock_guard lock(mutex);
                rest += line;
            }
        });
    }

    ~RoomdProcess() { Stop(); }

    // SIGTERM, then the exit status (-1 when it did not exit normally).
    int Stop() {
        const int status = process.Stop();
        if (reader.joinable()) reader.join();
        return status;
    }

    // Ends it at once, with no chance to tell anyone.
    void Kill() {
        process.Kill();
        if (reader.joinable()) reader.join();
    }

    std::string Output() {
        std::lock_guard lock(mutex);
        return firstLine + rest;
    }

    std::uint16_t port = 0;

private:
    static std::vector<std::string> WithExecutable(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), ROOMD_EXECUTABLE);
        return arguments;
    }

    ChildProcess process;
    std::string firstLine;
    std::mutex mutex;
    std::string rest;
    std::thread reader;
};

class RawRoomPeer {
public:
    // `fromHost`: the loopback address to send from (any 127.x.y.z), so a test can be
    // several addresses at once.
    explicit RawRoomPeer(std::uint16_t port, const char* fromHost = nullptr) {
        ENetAddress from{};
        if (fromHost) enet_address_set_host_ip(&from, fromHost);
        host = enet_host_create(fromHost ? &from : nullptr, 1, kRoomChannelCount, 0, 0);
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = port;
        host->maximumPacketSize = kMaxServerPacketBytes;
        peer = enet_host_connect(host, &address, kRoomChannelCount, 0);
        ENetEvent event;
        const auto deadline = Deadline(5000);
        while (!isConnected && std::chrono::steady_clock::now() < deadline) {
            if (enet_host_service(host, &event, 50) > 0 && event.type == ENET_EVENT_TYPE_CONNECT)
                isConnected = true;
        }
    }

    ~RawRoomPeer() {
        if (peer && isConnected) enet_peer_reset(peer);
        enet_host_destroy(host);
    }

    void SendBytes(const Packet& bytes, RoomChannel channel = RoomChannel::Reliable) {
        ENetPacket* packet = enet_packet_create(
            bytes.data(), bytes.size(), channel == RoomChannel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        enet_peer_send(peer, static_cast<enet_uint8>(channel), packet);
        enet_host_flush(host);
    }
    void Send(const ClientMessage& message) { SendBytes(EncodeClientMessage(message), ChannelOf(message)); }
    // All in one flush, so they leave together (one datagram while they fit).
    void SendTogether(const std::vector<ClientMessage>& messages) {
        for (const ClientMessage& message : messages) {
            const Packet bytes = EncodeClientMessage(message);
            const RoomChannel channel = ChannelOf(message);
            enet_peer_send(
                peer, static_cast<enet_uint8>(channel),
                enet_packet_create(bytes.data(), bytes.size(),
                                   channel == RoomChannel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0));
        }
        enet_host_flush(host);
    }

    // Waits for a message of type T (bounded); everything before it is kept in `received`.
    template <class T>
    std::optional<T> WaitFor(int milliseconds = 5000) {
        const auto deadline = Deadline(milliseconds);
        for (std::size_t next = 0;; ++next) {
            while (next >= received.size()) {
                if (!Service(deadline)) return std::nullopt;
            }
            if (const T* found = std::get_if<T>(&received[next])) {
                T copy = *found;
                received.erase(received.begin(), received.begin() + static_cast<long>(next) + 1);
                return copy;
            }
        }
    }

    // Waits for the server to close the connection; its cause, or nothing on timeout.
    std::optional<DisconnectCause> WaitForDisconnect(int milliseconds = 5000) {
        const auto deadline = Deadline(milliseconds);
        while (!closedCause) {
            if (!Service(deadline)) return std::nullopt;
        }
        return closedCause;
    }

    // Services the connection for `milliseconds`, keeping whatever arrives.
    void Pump(int milliseconds) {
        const auto deadline = Deadline(milliseconds);
        while (Service(deadline)) {
        }
    }

    // Vanishes without a word, as a phone that lost its network.
    void DropSilently() {
        enet_peer_reset(peer);
        isConnected = false;
    }

    bool isConnected = false;
    std::vector<ServerMessage> received;
    // Told of every message as it arrives, before it is kept.
    std::function<void(const ServerMessage&)> onReceive;
    int streamBatchesReceived = 0;
    std::size_t largestStreamPacket = 0;

private:
    static std::chrono::steady_clock::time_point Deadline(int milliseconds) {
        return std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    }

    // One event or false at the deadline.
    bool Service(std::chrono::steady_clock::time_point deadline) {
        ENetEvent event;
        while (std::chrono::steady_clock::now() < deadline) {
            if (enet_host_service(host, &event, 10) <= 0) continue;
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                std::string error;
                auto message = DecodeServerMessage({event.packet->data, event.packet->dataLength}, error);
                if (event.channelID == static_cast<enet_uint8>(RoomChannel::Stream)) {
                    largestStreamPacket = std::max(largestStreamPacket, event.packet->dataLength);
                }
                enet_packet_destroy(event.packet);
                if (auto* batch = message ? std::get_if<StreamBatchEvent>(&*message) : nullptr) {
                    ++streamBatchesReceived;
                    // Seen as its updates, the way the game's client hands them on.
                    for (StreamStateEvent& update : batch->updates) {
                        if (onReceive) onReceive(update);
                        received.push_back(std::move(update));
                    }
                } else if (message) {
                    if (onReceive) onReceive(*message);
                    received.push_back(std::move(*message));
                }
                return true;
            }
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                closedCause = static_cast<DisconnectCause>(event.data);
                isConnected = false;
                return true;
            }
        }
        return false;
    }

    EnetLibrary library;
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    std::optional<DisconnectCause> closedCause;
};

// Many connections from one address on one host, each asking for a session as soon as
// it connects: how a single machine tries to fill every seat of the server.
class ConnectionSwarm {
public:
    ConnectionSwarm(std::uint16_t port, const char* fromHost, std::size_t connections) {
        ENetAddress from{};
        enet_address_set_host_ip(&from, fromHost);
        host = enet_host_create(&from, connections, kRoomChannelCount, 0, 0);
        ENetAddress to{};
        enet_address_set_host_ip(&to, "127.0.0.1");
        to.port = port;
        for (std::size_t i = 0; i < connections; ++i) enet_host_connect(host, &to, kRoomChannelCount, 0);
    }
    ~ConnectionSwarm() { enet_host_destroy(host); }

    // Services the host for `milliseconds`; `eachTurn` (if any) may send on `Peers()`.
    void Run(int milliseconds, const std::function<void()>& eachTurn = {}) {
        RunUntil([] { return false; }, milliseconds, eachTurn);
    }

    // Services the host until `isDone` holds; `guardMilliseconds` only stops a hung test.
    bool RunUntil(const std::function<bool()>& isDone, int guardMilliseconds = 10000,
                  const std::function<void()>& eachTurn = {}) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(guardMilliseconds);
        ENetEvent event;
        while (true) {
            if (isDone()) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            if (eachTurn) eachTurn();
            if (enet_host_service(host, &event, 1) <= 0) continue;
            if (event.type == ENET_EVENT_TYPE_CONNECT) {
                ++connected;
                peers.push_back(event.peer);
                const Packet bytes = EncodeClientMessage(ConnectRequest{"squadfall", "1.0"});
                enet_peer_send(event.peer, 0,
                               enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
            } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                std::string error;
                const auto message =
                    DecodeServerMessage({event.packet->data, event.packet->dataLength}, error);
                if (message && std::holds_alternative<ConnectResponse>(*message) &&
                    std::get<ConnectResponse>(*message).isAccepted) {
                    ++accepted;
                    acceptedPeers.push_back(event.peer);
                }
                if (message && std::holds_alternative<RoomJoinedEvent>(*message)) {
                    actors[event.peer] = std::get<RoomJoinedEvent>(*message).actorNumber;
                }
                enet_packet_destroy(event.packet);
            } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                ++disconnects[static_cast<DisconnectCause>(event.data)];
            }
        }
    }

    void Send(ENetPeer* peer, const ClientMessage& message) {
        const Packet bytes = EncodeClientMessage(message);
        const RoomChannel channel = ChannelOf(message);
        enet_peer_send(peer, static_cast<enet_uint8>(channel),
                       enet_packet_create(bytes.data(), bytes.size(),
                                          channel == RoomChannel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0));
    }

    int connected = 0;
    int accepted = 0;
    std::map<DisconnectCause, int> disconnects;
    std::vector<ENetPeer*> peers;  // in the order they connected
    std::vector<ENetPeer*> acceptedPeers;
    std::map<ENetPeer*, std::int32_t> actors;  // of those that joined a room

private:
    EnetLibrary library;
    ENetHost* host = nullptr;
};

}  // namespace sf::test
