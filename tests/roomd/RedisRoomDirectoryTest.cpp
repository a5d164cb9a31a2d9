// Two roomd processes' directories over one throwaway redis-server, their room servers
// driven directly: names are unique across both, a room of one is found, listed and
// joined from the other, a process that stops beating loses its rooms, and a
// directory that cannot be reached refuses creations instead of risking a name twice.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "RedisServerProcess.h"
#include "roomd/core/RoomServer.h"
#include "roomd/directory/DirectoryRecord.h"
#include "roomd/directory/RedisRoomDirectory.h"

namespace sf {
namespace {

using namespace std::chrono_literals;

// One process: its directory, its one loop's server, and its share of the Redis directory.
struct Process {
    Process(const test::RedisServerProcess& redis, const std::string& id, std::uint16_t port,
            std::chrono::milliseconds ttl = 3000ms)
        : directory(std::make_shared<RoomDirectory>(1)) {
        directory->SetAddress(0, {"127.0.0.1", port});
        RedisRoomDirectorySettings settings;
        settings.address = redis.Address();
        settings.processId = id;
        settings.timeToLive = ttl;
        settings.commandTimeout = 300ms;
        shared = std::make_shared<RedisRoomDirectory>(directory, settings);
        directory->ShareNamesWith(shared);
        RoomServerSettings serverSettings;
        serverSettings.directory = directory;
        server = std::make_unique<RoomServer>(serverSettings);
    }

    // What `peer`, new to this process, is answered last for `message`.
    ServerMessage Answer(PeerId peer, const ClientMessage& message) {
        server->ConnectPeer(peer, 0);
        server->HandleMessage(peer, ConnectRequest{"squadfall", "1.0"}, 0);
        server->HandleMessage(peer, message, 0);
        std::optional<ServerMessage> last;
        for (Delivery& delivery : server->TakeDeliveries()) {
            if (std::find(delivery.peers.begin(), delivery.peers.end(), peer) != delivery.peers.end())
                last = delivery.message;
        }
        return last.value_or(ServerMessage{});
    }

    std::shared_ptr<RoomDirectory> directory;
    std::shared_ptr<RedisRoomDirectory> shared;
    std::unique_ptr<RoomServer> server;
};

#define REQUIRE_REDIS(redis) \
    if (!(redis).IsRunning()) GTEST_SKIP() << (redis).problem

std::vector<std::string> ListedNames(const RoomDirectory& directory) {
    std::vector<std::string> names;
    for (const RoomListEntry& entry : directory.List(100, 100000).rooms) names.push_back(entry.name);
    return names;
}

TEST(RedisRoomDirectoryTest, ARoomOfOneProcessIsFoundListedAndJoinedFromTheOther) {
    test::RedisServerProcess redis;
    REQUIRE_REDIS(redis);
    Process a(redis, "process-a", 7100);
    Process b(redis, "process-b", 7200);
    const CreateRoomRequest create{"00001234", {}, {{"M", "Map_08"}, {"B", 1}}, "host", {}};
    ASSERT_TRUE(std::holds_alternative<RoomJoinedEvent>(a.Answer(1, create)));

    // Before any heartbeat: the name is already taken everywhere and found by name.
    const auto taken = std::get<OperationFailedEvent>(b.Answer(1, create));
    EXPECT_EQ(taken.code, RoomErrorCode::NameTaken);
    const auto byName = std::get<RoomRedirectEvent>(b.Answer(2, JoinRoomRequest{"00001234", "guest", {}, 0}));
    EXPECT_EQ(byName.host, "127.0.0.1");
    EXPECT_EQ(byName.port, 7100);
    EXPECT_EQ(byName.operation, RoomOperation::JoinRoom);
    EXPECT_EQ(std::get<OperationFailedEvent>(b.Answer(3, JoinRoomRequest{"nowhere", "", {}, 0})).code,
              RoomErrorCode::RoomNotFound);

    // After one beat each, random joins and room lists span both processes.
    ASSERT_TRUE(a.shared->Beat()) << a.shared->LastError();
    ASSERT_TRUE(b.shared->Beat()) << b.shared->LastError();
    ASSERT_TRUE(std::holds_alternative<RoomJoinedEvent>(
        b.Answer(4, CreateRoomRequest{"local", {}, {{"M", "Map_04"}, {"B", 1}}, "", {}})));
    EXPECT_EQ(ListedNames(*b.directory), (std::vector<std::string>{"local", "00001234"}));
    const auto random = std::get<RoomRedirectEvent>(
        b.Answer(5, JoinRandomRoomRequest{{{"M", "Map_08"}, {"B", 1}}, 0, "guest", {}}));
    EXPECT_EQ(random.name, "00001234");
    EXPECT_EQ(random.port, 7100);
    EXPECT_EQ(random.operation, RoomOperation::JoinRandomRoom);
    // One of its own rooms that fits goes first, with no other process involved.
    EXPECT_TRUE(
        std::holds_alternative<RoomJoinedEvent>(b.Answer(6, JoinRandomRoomRequest{{{"B", 1}}, 0, "", {}})));

    // A room that closes gives its name back at once, and leaves the list with the next beat.
    a.server->DisconnectPeer(1, DisconnectCause::ClientRequested, 1);
    EXPECT_EQ(a.server->FindRoom("00001234"), nullptr);
    ASSERT_TRUE(
        std::holds_alternative<RoomJoinedEvent>(b.Answer(7, CreateRoomRequest{"elsewhere", {}, {}, "", {}})));
    ASSERT_TRUE(a.shared->Beat());
    ASSERT_TRUE(b.shared->Beat());
    EXPECT_EQ(ListedNames(*b.directory), (std::vector<std::string>{"local", "elsewhere"}));
    EXPECT_TRUE(std::holds_alternative<RoomJoinedEvent>(b.Answer(8, create)));
    ASSERT_TRUE(b.shared->Beat());
    ASSERT_TRUE(a.shared->Beat());
    EXPECT_EQ(ListedNames(*a.directory), (std::vector<std::string>{"local", "elsewhere", "00001234"}));

    // A clean stop takes the process's rooms and names out at once.
    b.shared->Stop();
    ASSERT_TRUE(a.shared->Beat());
    EXPECT_TRUE(ListedNames(*a.directory).empty());
    EXPECT_TRUE(std::holds_alternative<RoomJoinedEvent>(a.Answer(9, create)));
}

TEST(RedisRoomDirectoryTest, AProcessThatStopsBeatingLosesItsRoomsAndNames) {
    test::RedisServerProcess redis;
    REQUIRE_REDIS(redis);
    Process a(redis, "process-a", 7100, 400ms);
    Process b(redis, "process-b", 7200, 400ms);
    const CreateRoomRequest create{"crashed", {}, {}, "", {}};
    ASSERT_TRUE(std::holds_alternative<RoomJoinedEvent>(a.Answer(1, create)));
    ASSERT_TRUE(a.shared->Beat());
    ASSERT_TRUE(b.shared->Beat());
    ASSERT_EQ(ListedNames(*b.directory), std::vector<std::string>{"crashed"});
    // `a` beats no more, as if killed; Redis lets its keys lapse on its own clock.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!ListedNames(*b.directory).empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
        ASSERT_TRUE(b.shared->Beat());
    }
    EXPECT_TRUE(ListedNames(*b.directory).empty());
    EXPECT_EQ(std::get<OperationFailedEvent>(b.Answer(1, JoinRoomRequest{"crashed", "", {}, 0})).code,
              RoomErrorCode::RoomNotFound);
    EXPECT_TRUE(std::holds_alternative<RoomJoinedEvent>(b.Answer(2, create)));
}

TEST(RedisRoomDirectoryTest, FaultyRecordsAreLeftOutAndAnUnreachableDirectoryRefusesCreations) {
    test::RedisServerProcess redis;
    REQUIRE_REDIS(redis);
    Process a(redis, "process-a", 7100, 400ms);
    Process b(redis, "process-b", 7200, 400ms);
    ASSERT_TRUE(
        std::holds_alternative<RoomJoinedEvent>(a.Answer(1, CreateRoomRequest{"good", {}, {}, "", {}})));
    ASSERT_TRUE(a.shared->Beat());
    RedisConnection writer(redis.Address(), 300ms);
    const Packet notARecord = EncodeValue(ValueMap{{"rooms", 5}});
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"SET", "squadfall:roomd:process:garbage", "\xde\xad\xbe\xef"},
          std::vector<std::string>{"SET", "squadfall:roomd:process:shape",
                                   std::string(notARecord.begin(), notARecord.end())},
          std::vector<std::string>{"HSET", "squadfall:roomd:process:hash", "f", "v"},
          std::vector<std::string>{"SET", "squadfall:roomd:room:forged", "not a holder"}}) {
        ASSERT_FALSE(IsReplyError(writer.Run(command).get()));
    }
    ASSERT_TRUE(b.shared->Beat()) << b.shared->LastError();
    EXPECT_EQ(ListedNames(*b.directory), std::vector<std::string>{"good"});
    EXPECT_EQ(std::get<OperationFailedEvent>(b.Answer(1, JoinRoomRequest{"forged", "", {}, 0})).code,
              RoomErrorCode::RoomNotFound);

    redis.Stop();
    const auto refused =
        std::get<OperationFailedEvent>(b.Answer(2, CreateRoomRequest{"new", {}, {}, "", {}}));
    EXPECT_EQ(refused.code, RoomErrorCode::ServerFull) << refused.message;
    EXPECT_FALSE(b.shared->Beat());
    EXPECT_FALSE(b.shared->LastError().empty());
    // Rooms already made go on being served; other processes' rooms are forgotten once
    // nobody can say they still exist.
    EXPECT_NE(a.server->FindRoom("good"), nullptr);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!ListedNames(*b.directory).empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
        b.shared->Beat();
    }
    EXPECT_TRUE(ListedNames(*b.directory).empty());
}

}  // namespace
}  // namespace sf
