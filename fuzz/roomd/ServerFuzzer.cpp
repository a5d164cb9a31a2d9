// Drives two room loops (RoomServers sharing one RoomDirectory) with arbitrary traffic
// from four peers on each: the input is a series of records [control byte][length
// byte][packet]; the control's low bits pick the peer, bit 5 the loop, bit 7 drops and
// reconnects the peer (its handshake starts over), bit 6 moves the clock on 30 s (so
// handshakes, dropped slots and name reservations expire). Three peers of the first
// loop start connected and in one room so the fuzzer reaches the room handlers at once;
// creations, joins and random joins are sent on between the loops. The servers must
// never crash and every answer they queue must encode.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "roomd/core/RoomServer.h"

namespace {

void Drain(sf::RoomServer& server, double now) {
    for (const sf::Delivery& delivery : server.TakeDeliveries()) {
        std::string error;
        if (!sf::DecodeServerMessage(sf::EncodeServerMessage(delivery.message), error)) std::abort();
    }
    for (const sf::PeerDisconnect& disconnect : server.TakeDisconnects()) {
        server.DisconnectPeer(disconnect.peer, sf::DisconnectCause::ConnectionLost, now);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto directory = std::make_shared<sf::RoomDirectory>(2);
    directory->SetAddress(0, {"127.0.0.1", 7000});
    directory->SetAddress(1, {"127.0.0.1", 7001});
    std::unique_ptr<sf::RoomServer> loops[2];
    for (int loop = 0; loop < 2; ++loop) {
        sf::RoomServerSettings settings;
        settings.randomSource = [] { return std::uint64_t{42}; };
        settings.loop = loop;
        settings.directory = directory;
        loops[loop] = std::make_unique<sf::RoomServer>(settings);
    }
    sf::RoomServer& server = *loops[0];
    for (sf::PeerId peer = 1; peer <= 3; ++peer) {
        server.ConnectPeer(peer, 0);
        server.HandleMessage(peer, sf::ConnectRequest{"squadfall", "1.0"}, 0);
        if (peer == 1) {
            server.HandleMessage(peer, sf::CreateRoomRequest{"room", {}, {}, "a", {}}, 0);
        } else {
            server.HandleMessage(peer, sf::JoinRoomRequest{"room", "b", {}, 0}, 0);
        }
    }
    Drain(server, 0);
    for (sf::PeerId peer = 1; peer <= 3; ++peer) loops[1]->ConnectPeer(peer, 0);
    double now = 0;
    std::size_t offset = 0;
    while (offset + 2 <= size) {
        const std::uint8_t control = data[offset];
        const sf::PeerId peer = control % 4 + 1;  // peer 4 starts unconnected
        sf::RoomServer& target = *loops[(control >> 5) & 1];
        const std::size_t length = std::min<std::size_t>(data[offset + 1], size - offset - 2);
        offset += 2;
        now += 0.01;
        target.HandlePacket(peer, std::span<const std::uint8_t>(data + offset, length), now);
        offset += length;
        if (control & 0x80) {
            // The connection drops and comes back fresh, as a phone changing networks.
            target.DisconnectPeer(peer, sf::DisconnectCause::ConnectionLost, now);
            target.ConnectPeer(peer, now);
        }
        if (control & 0x40) now += 30;  // lets dropped slots, handshakes and reservations expire
        for (const auto& loop : loops) {
            loop->Update(now);
            Drain(*loop, now);
        }
    }
    return 0;
}
