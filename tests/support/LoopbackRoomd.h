// A roomd inside the test process on a free loopback port: the room server and
// its ENet front, polled on a thread of its own from construction until
// destruction, with the peer timeout and slot window a test asks for.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "roomd/front/EnetRoomFront.h"

namespace sf::test {

class LoopbackRoomd {
public:
    LoopbackRoomd(std::uint32_t peerTimeoutMilliseconds, double playerTtlSeconds)
        : server(ServerSettings(playerTtlSeconds)), front(server, FrontSettings(peerTimeoutMilliseconds)) {
        std::string error;
        const bool isStarted = front.Start(error);
        EXPECT_TRUE(isStarted) << error;
        if (isStarted)
            loop = std::thread([this] {
                while (!isStopping) front.Poll(5);
                front.Stop(200);
            });
    }
    ~LoopbackRoomd() {
        isStopping = true;
        if (loop.joinable()) loop.join();
    }
    LoopbackRoomd(const LoopbackRoomd&) = delete;
    LoopbackRoomd& operator=(const LoopbackRoomd&) = delete;

    std::uint16_t port() const { return front.port(); }

private:
    static RoomServerSettings ServerSettings(double playerTtlSeconds) {
        RoomServerSettings settings;
        settings.playerTtlSeconds = playerTtlSeconds;
        return settings;
    }
    static EnetRoomFrontSettings FrontSettings(std::uint32_t peerTimeoutMilliseconds) {
        EnetRoomFrontSettings settings;
        settings.peerTimeoutMilliseconds = peerTimeoutMilliseconds;
        return settings;
    }

    RoomServer server;
    EnetRoomFront front;
    std::atomic<bool> isStopping{false};
    std::thread loop;
};

}  // namespace sf::test
