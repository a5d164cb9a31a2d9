// A player of the ENet room client tests: a client of a roomd over loopback with its
// reports and the calls to its scene view recorded, connected and waited into the lobby.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "RoomTestSupport.h"
#include "platform/room/EnetRoomClient.h"

namespace sf::test {

struct EnetTestPlayer {
    std::unique_ptr<EnetRoomClient> client;
    RecordingListener listener;
    CallLog calls;
};

// Connects a new player to the roomd at `address`, keeps it in `players` and returns it
// once it is in the lobby (a wait that runs out fails the test, the player is still returned).
inline EnetTestPlayer& AddEnetPlayerInLobby(std::vector<std::unique_ptr<EnetTestPlayer>>& players,
                                            const RoomServerAddress& address, TestMainThread& main,
                                            std::int32_t sceneView) {
    auto player = std::make_unique<EnetTestPlayer>();
    player->client = std::make_unique<EnetRoomClient>(address, main.Poster());
    player->client->AddListener(&player->listener);
    player->client->RegisterView(sceneView, player->calls.Handlers());
    player->client->Connect("1.0", true);
    EXPECT_TRUE(main.RunUntil([&] { return player->client->State() == RoomClientState::InLobby; }));
    players.push_back(std::move(player));
    return *players.back();
}

}  // namespace sf::test
