// The room client against two roomd processes' loops sharing one room directory through
// a throwaway redis-server (both run in the test, each with its own directory): a room
// held by the other process is joined by name and by random join, and a lost
// connection rejoins its slot there, all through the process the client knows.
#include <gtest/gtest.h>

#include <algorithm>

#include "EnetTestPlayer.h"
#include "RedisServerProcess.h"
#include "RoomTestSupport.h"
#include "platform/room/EnetRoomClient.h"
#include "roomd/directory/RedisRoomDirectory.h"
#include "roomd/front/RoomLoops.h"

namespace sf {
namespace {

using test::CallLog;
using test::RecordingListener;
using test::TestMainThread;

constexpr std::int32_t kSceneView = 7;

// One roomd process: one loop, sharing its rooms through Redis with a heartbeat thread.
class SharingRoomd {
public:
    explicit SharingRoomd(const test::RedisServerProcess& redis) : loops(Settings()) {
        std::string error;
        EXPECT_TRUE(loops.Start(error)) << error;
        RedisRoomDirectorySettings settings;
        settings.address = redis.Address();
        settings.timeToLive = std::chrono::milliseconds(600);
        shared = std::make_shared<RedisRoomDirectory>(loops.Directory(), settings);
        EXPECT_TRUE(shared->Beat()) << shared->LastError();
        loops.Directory()->ShareNamesWith(shared);
        shared->Start();
        loops.Run();
    }
    ~SharingRoomd() {
        loops.Stop(0);
        shared->Stop();
        loops.Directory()->ShareNamesWith(nullptr);
    }

    RoomServerAddress Address() const { return RoomServerAddress{"127.0.0.1", loops.Port(0), 5000, 10000}; }
    const RoomLoops& Loops() const { return loops; }

private:
    static RoomLoopsSettings Settings() {
        RoomLoopsSettings settings;
        settings.pollMilliseconds = 2;
        settings.front.peerTimeoutMilliseconds = 300;
        return settings;
    }

    RoomLoops loops;
    std::shared_ptr<RedisRoomDirectory> shared;
};

using Player = test::EnetTestPlayer;

TEST(EnetClientDirectoryTest, RoomsOfAnotherProcessAreJoinedAndRejoinedThroughTheProcessTheClientKnows) {
    test::RedisServerProcess redis;
    if (!redis.IsRunning()) GTEST_SKIP() << redis.problem;
    SharingRoomd a(redis);
    SharingRoomd b(redis);
    TestMainThread main;
    std::vector<std::unique_ptr<Player>> players;
    const auto addPlayer = [&](const SharingRoomd& roomd) {
        return &test::AddEnetPlayerInLobby(players, roomd.Address(), main, kSceneView);
    };
    const RoomOptions options{true, true, 10, 20, {"M", "B"}};
    Player& host = *addPlayer(a);
    host.client->CreateRoom("482913", options, {{"M", "Map_50"}, {"B", 3}});
    ASSERT_TRUE(main.RunUntil([&] { return host.client->IsInRoom(); }));
    host.client->SendRemoteCall(kSceneView, "Spawn", ReceiverGroup::OthersBuffered, {7});

    Player& friendPlayer = *addPlayer(b);
    friendPlayer.client->JoinRoom("482913");
    ASSERT_TRUE(main.RunUntil(
        [&] { return friendPlayer.client->IsInRoom() && friendPlayer.calls.calls.size() == 1; }));
    EXPECT_EQ(friendPlayer.listener.lines, (std::vector<std::string>{"connected", "lobby", "joined"}))
        << "the game sees the join alone";
    EXPECT_EQ(friendPlayer.client->LocalActorNumber(), 2);

    Player& finder = *addPlayer(b);
    ASSERT_TRUE(main.RunUntil([&] {
        const auto& rooms = finder.client->RoomList();
        return std::any_of(rooms.begin(), rooms.end(),
                           [](const auto& room) { return room.name == "482913"; });
    })) << "the other process's room is listed";
    finder.client->JoinRandomRoom({{"M", "Map_50"}, {"B", 3}}, 10);
    ASSERT_TRUE(main.RunUntil([&] { return finder.client->IsInRoom() && host.listener.Has("entered 3"); }));
    EXPECT_EQ(finder.client->CurrentRoom()->name, "482913");

    // A lost connection comes back through its own process to its slot on the other.
    friendPlayer.client->SimulateConnectionLoss();
    ASSERT_TRUE(main.RunUntil([&] { return host.listener.Has("dropped 2"); }));
    friendPlayer.client->Connect("1.0", true);
    ASSERT_TRUE(main.RunUntil([&] { return friendPlayer.client->State() == RoomClientState::InLobby; }));
    friendPlayer.client->JoinRoom("482913");
    ASSERT_TRUE(main.RunUntil(
        [&] { return friendPlayer.client->IsInRoom() && friendPlayer.calls.calls.size() == 2; }));
    EXPECT_EQ(friendPlayer.client->LocalActorNumber(), 2);
    EXPECT_TRUE(main.RunUntil([&] { return host.listener.Has("entered 2"); }));
}

}  // namespace
}  // namespace sf
