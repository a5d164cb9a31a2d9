// Two roomd processes sharing one room directory through a throwaway redis-server:
// players connected to different processes meet in one room by name and by random
// join, a killed process's rooms leave the directory, and the other keeps serving.
#include <gtest/gtest.h>

#include <algorithm>

#include "RedisServerProcess.h"
#include "RoomdTestPeers.h"

namespace sf {
namespace {

using test::RawRoomPeer;
using test::RoomdProcess;

bool Lists(const RoomListEvent& list, const std::string& name) {
    return std::any_of(list.rooms.begin(), list.rooms.end(),
                       [&](const RoomListEntry& entry) { return entry.name == name; });
}

// Waits for a room list that does (or does not) show `name`.
bool WaitForListing(RawRoomPeer& lobby, const std::string& name, bool isListed) {
    for (auto list = lobby.WaitFor<RoomListEvent>(8000); list; list = lobby.WaitFor<RoomListEvent>(8000)) {
        if (Lists(*list, name) == isListed) return true;
    }
    return false;
}

// Connects, asks `join`, follows a redirect if one comes, and returns the joined room.
std::optional<RoomJoinedEvent> Join(std::uint16_t port, const ClientMessage& join,
                                    std::unique_ptr<RawRoomPeer>& peer,
                                    std::uint16_t* redirectedTo = nullptr) {
    peer = std::make_unique<RawRoomPeer>(port);
    peer->Send(ConnectRequest{"squadfall", "1.0"});
    if (!peer->WaitFor<ConnectResponse>()) return std::nullopt;
    peer->Send(join);
    std::optional<RoomRedirectEvent> redirect;
    peer->onReceive = [&](const ServerMessage& message) {
        if (const auto* event = std::get_if<RoomRedirectEvent>(&message)) redirect = *event;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!redirect && std::chrono::steady_clock::now() < deadline) {
        for (const ServerMessage& message : peer->received) {
            if (const auto* event = std::get_if<RoomJoinedEvent>(&message)) return *event;
        }
        peer->Pump(10);
    }
    if (!redirect) return std::nullopt;
    if (redirectedTo) *redirectedTo = redirect->port;
    const std::string name = redirect->name;
    peer = std::make_unique<RawRoomPeer>(redirect->port);
    peer->Send(ConnectRequest{"squadfall", "1.0"});
    if (!peer->WaitFor<ConnectResponse>()) return std::nullopt;
    peer->Send(JoinRoomRequest{name, "guest", {}, 0});
    return peer->WaitFor<RoomJoinedEvent>();
}

TEST(RoomdDirectoryProcessTest, PlayersOfTwoProcessesMeetAndAKilledProcesssRoomsLeave) {
    test::RedisServerProcess redis;
    if (!redis.IsRunning()) GTEST_SKIP() << redis.problem;
    const std::vector<std::string> shared{"--port", "0", "--directory", redis.Url(), "--directory-ttl-ms",
                                          "600"};
    RoomdProcess a(shared);
    RoomdProcess b(shared);
    ASSERT_NE(a.port, 0) << a.Output();
    ASSERT_NE(b.port, 0) << b.Output();

    std::unique_ptr<RawRoomPeer> host;
    const CreateRoomRequest create{"00000077", {}, {{"M", "Map_08"}, {"B", 1}}, "host", {}};
    ASSERT_TRUE(Join(a.port, create, host));

    std::uint16_t byNameAt = 0;
    std::unique_ptr<RawRoomPeer> byName;
    const auto second = Join(b.port, JoinRoomRequest{"00000077", "guest", {}, 0}, byName, &byNameAt);
    ASSERT_TRUE(second) << b.Output();
    EXPECT_EQ(byNameAt, a.port);
    EXPECT_EQ(second->actorNumber, 2);

    // Random joins see the other process's room once its heartbeat has published it.
    RawRoomPeer watcher(b.port);
    watcher.Send(ConnectRequest{"squadfall", "1.0"});
    ASSERT_TRUE(watcher.WaitFor<ConnectResponse>());
    watcher.Send(JoinLobbyRequest{});
    ASSERT_TRUE(WaitForListing(watcher, "00000077", true)) << b.Output();
    std::uint16_t randomAt = 0;
    std::unique_ptr<RawRoomPeer> random;
    const auto third =
        Join(b.port, JoinRandomRoomRequest{{{"M", "Map_08"}, {"B", 1}}, 0, "guest", {}}, random, &randomAt);
    ASSERT_TRUE(third) << b.Output();
    EXPECT_EQ(randomAt, a.port);
    EXPECT_EQ(third->name, "00000077");
    EXPECT_EQ(third->actorNumber, 3);
    host->Send(RpcRequest{7, "Hello", RpcTarget::Others, {}});
    EXPECT_TRUE(random->WaitFor<RpcEvent>()) << "the players met in one room";

    a.Kill();
    EXPECT_TRUE(WaitForListing(watcher, "00000077", false)) << b.Output();
    // The name is free again and the surviving process serves as before.
    std::unique_ptr<RawRoomPeer> reborn;
    const auto created = Join(b.port, create, reborn);
    ASSERT_TRUE(created) << b.Output();
    EXPECT_TRUE(created->isCreated);
    std::unique_ptr<RawRoomPeer> guest;
    EXPECT_TRUE(Join(b.port, JoinRoomRequest{"00000077", "guest", {}, 0}, guest));
    EXPECT_EQ(b.Stop(), 0);
    EXPECT_NE(b.Output().find("roomd shares its rooms through " + redis.Url()), std::string::npos)
        << b.Output();
}

TEST(RoomdDirectoryProcessTest, ADirectoryThatCannotBeReachedOrReadIsRefusedAtStart) {
    const struct {
        std::vector<std::string> arguments;
        int status;
    } cases[] = {
        // Nothing listens on port 1 of loopback.
        {{"--port", "0", "--directory", "redis://127.0.0.1:1"}, 1},
        {{"--port", "0", "--directory", "redis://user:secret@127.0.0.1:6379"}, 2},
        {{"--port", "0", "--host", "0.0.0.0", "--directory", "redis://127.0.0.1:6379"}, 2},
        {{"--port", "0", "--directory-ttl-ms", "5"}, 2},
    };
    for (const auto& each : cases) {
        std::vector<std::string> arguments = each.arguments;
        arguments.insert(arguments.begin(), ROOMD_EXECUTABLE);
        test::ChildProcess roomd(arguments);
        std::string output;
        for (std::string line = roomd.ReadLine(); !line.empty(); line = roomd.ReadLine()) output += line;
        EXPECT_EQ(roomd.Wait(), each.status) << arguments.back();
        EXPECT_EQ(output.find("listening"), std::string::npos) << output;
    }
}

}  // namespace
}  // namespace sf
