// The room service client over real loopback UDP against an ENet front run on a
// thread of the test. Waits are for reports, bounded, never for a fixed time.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "EnetTestPlayer.h"
#include "RoomTestSupport.h"
#include "platform/room/EnetRoomClient.h"
#include "roomd/front/EnetRoomFront.h"
#include "roomd/front/RoomLoops.h"

namespace sf {
namespace {

using test::CallLog;
using test::RecordingListener;
using test::TestMainThread;

// Each player registers its CallLog under this view id when it is added, so remote calls sent to
// it end up in that player's calls.
constexpr std::int32_t kSceneView = 7;

// A roomd in the test process, polled on its own thread until destroyed.
class LoopbackRoomd {
public:
    // The front starts here, before the thread does, so its port is known by the time a test asks
    // for the address. If starting fails, no thread is made and Stop has nothing to join.
    LoopbackRoomd() : front(server, EnetRoomFrontSettings{}) {
        std::string error;
        isStarted = front.Start(error);
        EXPECT_TRUE(isStarted) << error;
        if (isStarted)
            loop = std::thread([this] {
                while (!isStopping) front.Poll(5);
                // Runs on the loop's own thread after its last Poll, so polling and stopping never
                // overlap.
                front.Stop(200);
            });
    }
    ~LoopbackRoomd() { Stop(); }

    // May be called twice: a test stops the server early and the destructor calls this again, when
    // the thread is no longer joinable. Joining here also keeps the thread from outliving the
    // members it uses.
    void Stop() {
        isStopping = true;
        if (loop.joinable()) loop.join();
    }

    RoomServerAddress Address() const { return RoomServerAddress{"127.0.0.1", front.port(), 5000, 10000}; }

private:
    // Declared before the front that is constructed with it, so it is there first and destroyed
    // last.
    RoomServer server;
    EnetRoomFront front;
    bool isStarted = false;
    std::atomic<bool> isStopping{false};
    std::thread loop;
};

class EnetClientTest : public ::testing::Test {
protected:
    using Player = test::EnetTestPlayer;

    Player& AddPlayerInLobby() {
        return test::AddEnetPlayerInLobby(players, roomd.Address(), main, kSceneView);
    }

    // True once a request has its answer, whichever it was: a created room leaves the client in
    // the room, a refused one leaves it in the lobby.
    bool IsSettled(const Player& player) const {
        const RoomClientState state = player.client->State();
        return state != RoomClientState::Joining && state != RoomClientState::Leaving;
    }

    static RoomOptions FriendOptions() { return RoomOptions{true, true, 10, 20, {"M", "B"}}; }

    // Before the clients, so it outlives them.
    LoopbackRoomd roomd;
    TestMainThread main;
    // Last, so the clients are destroyed before the main thread they post to.
    std::vector<std::unique_ptr<Player>> players;
};

TEST_F(EnetClientTest, FriendRoomRaceBufferedCallsAndShutdownOverLoopback) {
    Player& first = AddPlayerInLobby();
    Player& second = AddPlayerInLobby();
    first.client->CreateRoom("771204", FriendOptions(), {{"M", "Map_20"}, {"B", 3}});
    second.client->CreateRoom("771204", FriendOptions(), {{"M", "Map_21"}, {"B", 3}});
    ASSERT_TRUE(main.RunUntil([&] { return IsSettled(first) && IsSettled(second); }));
    // Over real sockets either request may arrive first, so the roles are taken from the outcome
    // instead of being assumed.
    Player& winner = first.client->IsInRoom() ? first : second;
    Player& loser = first.client->IsInRoom() ? second : first;
    ASSERT_TRUE(winner.client->IsInRoom());
    EXPECT_TRUE(loser.listener.Has("create failed: room name taken"));

    loser.client->JoinRoom("771204");
    ASSERT_TRUE(main.RunUntil([&] { return loser.client->IsInRoom() && winner.listener.Has("entered 2"); }));
    // The two asked for different maps, Map_20 and Map_21. Equal values show that the loser is in
    // the winner's room and that its own choice was dropped.
    EXPECT_EQ(loser.client->CurrentRoom()->Property("M"), winner.client->CurrentRoom()->Property("M"));

    // Reliable calls keep their order; the late joiner gets the stored ones first.
    for (int i = 0; i < 20; ++i) {
        // OthersBuffered sends the call to those present and stores it for later joiners; the
        // sender does not receive it. The index i makes a lost or swapped call visible.
        winner.client->SendRemoteCall(kSceneView, "Step", ReceiverGroup::OthersBuffered,
                                      {i, Vector3{1, 2, 3}});
    }
    ASSERT_TRUE(main.RunUntil([&] { return loser.calls.calls.size() == 20; }));
    Player& late = AddPlayerInLobby();
    late.client->JoinRoom("771204");
    ASSERT_TRUE(main.RunUntil([&] { return late.calls.calls.size() == 20; }));
    // The late player got all 20 from storage, the loser got them live, and both logs must be the
    // same from Step[0] to Step[19]. The sender is 1 because the winner created the room.
    EXPECT_EQ(late.calls.calls, loser.calls.calls);
    EXPECT_EQ(late.calls.calls.front(), "Step[0, (1, 2, 3)] from 1");
    EXPECT_EQ(late.calls.calls.back(), "Step[19, (1, 2, 3)] from 1");

    // An orderly stop tells the clients why they are cut off; with the server merely gone silent
    // they could only report a lost connection.
    roomd.Stop();
    ASSERT_TRUE(main.RunUntil([&] { return late.client->State() == RoomClientState::Disconnected; }));
    EXPECT_EQ(late.listener.lines.back(), "disconnected: server shutdown");
}

TEST_F(EnetClientTest, StateUpdatesOfSeveralViewsReachTheirViewsOverLoopback) {
    Player& host = AddPlayerInLobby();
    Player& guest = AddPlayerInLobby();
    host.client->CreateRoom("arena", FriendOptions(), {{"M", "Map_08"}, {"B", 1}});
    ASSERT_TRUE(main.RunUntil([&] { return host.client->IsInRoom(); }));
    guest.client->JoinRoom("arena");
    ASSERT_TRUE(main.RunUntil([&] { return guest.client->IsInRoom() && host.listener.Has("entered 2"); }));

    // Both views' updates leave in one tick, so the server relays them together.
    std::vector<std::string> received;
    for (const int number : {1, 2}) {
        // The host is actor 1, so its two views get the ids 1001 and 1002.
        const std::int32_t viewId = host.client->AllocateViewId();
        // The three handlers are, in order, for calls, for writing state and for reading it. The
        // host only writes and the guest below only reads, so each value travels one way.
        host.client->RegisterView(viewId, {nullptr,
                                           [number](ValueList& values) {
                                               values = {number, 87};
                                           },
                                           nullptr});
        // The view id is captured by value because it ends with this loop pass, while the handler
        // runs later.
        guest.client->RegisterView(
            viewId, {nullptr, nullptr, [&received, viewId](const ValueList& values, std::int32_t sender) {
                         received.push_back(std::to_string(viewId) + " " + Value(values).Describe() +
                                            " from " + std::to_string(sender));
                     }});
    }
    // A single tick asks both views for their state. View 1001 writes 1 and view 1002 writes 2, so
    // an update handed to the wrong view would show in the text below.
    host.client->Tick(0);
    ASSERT_TRUE(main.RunUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received, (std::vector<std::string>{"1001 [1, 87] from 1", "1002 [2, 87] from 1"}));
}

TEST_F(EnetClientTest, ConnectFailsClearlyWithoutAServer) {
    // Copied while the server still runs, then the server is stopped: a port that was real but
    // where nobody answers any more.
    RoomServerAddress nowhere = roomd.Address();
    roomd.Stop();
    // Shortened so the test need not sit out the longer timeout that Address() gives.
    nowhere.connectTimeoutMilliseconds = 300;
    EnetRoomClient client(nowhere, main.Poster());
    RecordingListener listener;
    client.AddListener(&listener);
    client.Connect("1.0", true);
    ASSERT_TRUE(main.RunUntil([&] { return !listener.lines.empty(); }));
    // The whole list is compared, so no "connected" may come before the failure and no second
    // report after it.
    EXPECT_EQ(listener.lines, (std::vector<std::string>{"disconnected: connect failed"}));
}

// Two loops: the second room goes to the emptier loop, and the client follows every
// join there through the first loop's lobby without the game seeing it.
TEST(EnetClientLoopsTest, RoomsOnAnotherLoopAreCreatedFoundJoinedAndRejoinedThroughTheLobby) {
    RoomLoopsSettings settings;
    settings.loops = 2;
    settings.pollMilliseconds = 2;
    // A short peer timeout lets the server notice a lost client quickly.
    settings.front.peerTimeoutMilliseconds = 300;
    RoomLoops loops(settings);
    std::string error;
    // Start comes before Port(0) is read below, and Run then sets the loops going.
    ASSERT_TRUE(loops.Start(error)) << error;
    loops.Run();
    TestMainThread main;
    // The port of loop 0 is the only one the clients are given; they have to learn of the other
    // loop from the server.
    const RoomServerAddress lobby{"127.0.0.1", loops.Port(0), 5000, 10000};
    using Player = test::EnetTestPlayer;
    std::vector<std::unique_ptr<Player>> players;
    // Returns a pointer because a plain auto return type would drop the reference and try to copy
    // the player.
    const auto addPlayer = [&] { return &test::AddEnetPlayerInLobby(players, lobby, main, kSceneView); };
    const RoomOptions options{true, true, 10, 20, {"M", "B"}};
    Player& first = *addPlayer();
    first.client->CreateRoom("first", options, {{"M", "Map_08"}, {"B", 1}});
    // The first room must exist before the second is asked for, as it is what makes the other loop
    // the emptier one.
    ASSERT_TRUE(main.RunUntil([&] { return first.client->IsInRoom(); }));
    Player& host = *addPlayer();
    host.client->CreateRoom("second", options, {{"M", "Map_04"}, {"B", 1}});
    ASSERT_TRUE(main.RunUntil([&] { return host.client->IsInRoom(); }));
    // The same four lines as for a room on the lobby's own loop: no extra disconnect or second
    // "lobby" shows the move.
    EXPECT_EQ(host.listener.lines, (std::vector<std::string>{"connected", "lobby", "created", "joined"}));

    Player& finder = *addPlayer();
    // Only the room "second" has Map_04, so this search has to succeed across the loops.
    finder.client->JoinRandomRoom({{"M", "Map_04"}, {"B", 1}}, 10);
    ASSERT_TRUE(main.RunUntil([&] { return finder.client->IsInRoom() && host.listener.Has("entered 2"); }));
    EXPECT_EQ(finder.client->CurrentRoom()->name, "second");
    host.client->SendRemoteCall(kSceneView, "Spawn", ReceiverGroup::OthersBuffered, {7});
    ASSERT_TRUE(main.RunUntil([&] { return finder.calls.calls.size() == 1; }));
    Player& late = *addPlayer();
    late.client->JoinRoom("second");
    ASSERT_TRUE(main.RunUntil([&] { return late.calls.calls.size() == 1; }));
    // The finder received the call live and the late player from storage; both must hold the same
    // text.
    EXPECT_EQ(late.calls.calls, finder.calls.calls);
    EXPECT_EQ(late.client->RoomList().size(), 2u) << "the lobby lists the rooms of both loops";

    // A lost connection comes back through the lobby to its slot on the other loop.
    finder.client->SimulateConnectionLoss();
    ASSERT_TRUE(main.RunUntil([&] { return finder.listener.Has("disconnected: connection lost"); }));
    // The server has to report the drop as well before the client returns, so that it rejoins a
    // free slot rather than one still in use.
    ASSERT_TRUE(main.RunUntil([&] { return host.listener.Has("dropped 2"); }));
    finder.client->Connect("1.0", true);
    ASSERT_TRUE(main.RunUntil([&] { return finder.client->State() == RoomClientState::InLobby; }));
    finder.client->JoinRoom("second");
    // The stored call is replayed on the rejoin, right after the room.
    ASSERT_TRUE(main.RunUntil([&] { return finder.client->IsInRoom() && finder.calls.calls.size() == 2; }));
    // Still 2 although the late player has joined as 3 in the meantime, so the slot was kept for
    // it.
    EXPECT_EQ(finder.client->LocalActorNumber(), 2);

    // The loops are stopped first, so the servers can be read from this thread while no loop is
    // changing them. Stopping leaves the rooms in place.
    loops.Stop(0);
    EXPECT_NE(loops.Server(0).FindRoom("first"), nullptr);
    EXPECT_NE(loops.Server(1).FindRoom("second"), nullptr) << "the second room lives on the second loop";
    // The room must be on one loop only, with no copy left on the loop whose lobby passed the
    // request on.
    EXPECT_EQ(loops.Server(0).FindRoom("second"), nullptr);
}

}  // namespace
}  // namespace sf
