// Drives a RoomServer with arbitrary traffic from four peers: the input is a series
// of records [control byte][length byte][packet]; the control's low bits pick the
// peer, bit 7 drops and reconnects it, bit 6 moves the clock on 30 s. Three peers
// start connected and in one room so the fuzzer reaches the room handlers at once. The server must never
// crash and every answer it queues must encode.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "roomd/core/RoomServer.h"

namespace {

void Drain(sf::RoomServer& server) {
    for (const sf::Delivery& delivery : server.TakeDeliveries()) {
        std::string error;
        if (!sf::DecodeServerMessage(sf::EncodeServerMessage(delivery.message), error)) std::abort();
    }
    for (const sf::PeerDisconnect& disconnect : server.TakeDisconnects()) {
        server.DisconnectPeer(disconnect.peer, sf::DisconnectCause::ConnectionLost, 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sf::RoomServerSettings settings;
    settings.randomSource = [] { return std::uint64_t{42}; };
    sf::RoomServer server(settings);
    for (sf::PeerId peer = 1; peer <= 3; ++peer) {
        server.ConnectPeer(peer, 0);
        server.HandleMessage(peer, sf::ConnectRequest{"squadfall", "1.0"}, 0);
        if (peer == 1) {
            server.HandleMessage(peer, sf::CreateRoomRequest{"room", {}, {}, "a", {}}, 0);
        } else {
            server.HandleMessage(peer, sf::JoinRoomRequest{"room", "b", {}, 0}, 0);
        }
    }
    Drain(server);
    double now = 0;
    std::size_t offset = 0;
    while (offset + 2 <= size) {
        const std::uint8_t control = data[offset];
        const sf::PeerId peer = control % 4 + 1;  // peer 4 starts unconnected
        const std::size_t length = std::min<std::size_t>(data[offset + 1], size - offset - 2);
        offset += 2;
        now += 0.01;
        server.HandlePacket(peer, std::span<const std::uint8_t>(data + offset, length), now);
        offset += length;
        if (control & 0x80) {
            // The connection drops and comes back fresh, as a phone changing networks.
            server.DisconnectPeer(peer, sf::DisconnectCause::ConnectionLost, now);
            server.ConnectPeer(peer, now);
        }
        if (control & 0x40) now += 30;  // lets dropped slots expire
        server.Update(now);
        Drain(server);
    }
    return 0;
}
