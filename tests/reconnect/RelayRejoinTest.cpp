// Losing the connection to a real roomd for real: a client talks to the server
// through a FaultRelay on loopback, the relay drops everything, both sides see
// the drop, and the client comes back to the same slot of the same room within
// the rejoin window, or finds the room gone past it. Waits are for reports,
// bounded and generous; nothing asserts on timing.
#include <gtest/gtest.h>

#include "../room/RoomTestSupport.h"
#include "FaultRelay.h"
#include "LoopbackRoomd.h"
#include "platform/room/EnetRoomClient.h"

namespace sf {
namespace {

using test::FaultRelay;
using test::RecordingListener;
using test::TestMainThread;

// Given to both the server and the clients, so either side gives up on a silent peer by itself,
// without a word from the other.
constexpr std::uint32_t kPeerTimeoutMilliseconds = 1500;
// An upper bound, not a pause: twenty times the peer timeout, and the wait ends once both sides
// have reported.
constexpr auto kDropWait = std::chrono::seconds(30);
constexpr const char* kRoomName = "00000042";

struct Player {
    std::unique_ptr<EnetRoomClient> client;
    RecordingListener listener;
};

class RelayRejoinTest : public ::testing::Test {
protected:
    // The time-to-live is how long the server keeps a dropped player's slot. The default of 60
    // seconds leaves ample room for a rejoin; the fixture further down passes 0.5 to outlast it.
    explicit RelayRejoinTest(double playerTtlSeconds = 60)
        : roomd(kPeerTimeoutMilliseconds, playerTtlSeconds), relay(roomd.port()) {}

    // The port chooses the path: roomd.port() goes straight to the server, relay.port() goes
    // through the relay and is the only one a cut reaches.
    Player& Connect(std::uint16_t port) {
        auto player = std::make_unique<Player>();
        player->client = std::make_unique<EnetRoomClient>(
            RoomServerAddress{"127.0.0.1", port, 5000, kPeerTimeoutMilliseconds}, main.Poster());
        player->client->AddListener(&player->listener);
        // Players are held by pointer, so the listener address given to the client and the
        // references returned here stay good when the vector grows.
        players.push_back(std::move(player));
        Player& added = *players.back();
        ToLobby(added);
        return added;
    }
    // Also used after a drop, with the same client object, which is what lets it come back as the
    // player it was.
    void ToLobby(Player& player) {
        player.client->Connect("1.0", true);
        EXPECT_TRUE(main.RunUntil([&] { return player.client->State() == RoomClientState::InLobby; }));
    }
    bool InRoom(const Player& player) {
        return main.RunUntil([&] { return player.client->State() == RoomClientState::InRoom; });
    }

    // Cuts the relayed player off until both it and the server have noticed.
    void CutUntilDropped(Player& relayed, Player& watcher) {
        // Read before the cut, while the client is still in the room. Actor 2 gives "dropped 2",
        // the line the watcher must record.
        const std::string drop = "dropped " + std::to_string(relayed.client->LocalActorNumber());
        relay.Cut();
        // Both sides have to notice. If the client came back while the server still counted the
        // old connection as live, the rejoin would not meet a dropped slot.
        ASSERT_TRUE(main.RunUntil(
            [&] {
                return relayed.client->State() == RoomClientState::Disconnected && watcher.listener.Has(drop);
            },
            kDropWait));
        EXPECT_TRUE(relayed.listener.Has(
            "disconnected: " + std::string(DescribeDisconnectCause(DisconnectCause::ConnectionLost))));
        // Restored only now, since traffic flowing again earlier could keep the old connection
        // alive and there would be no drop.
        relay.Restore();
    }

    // The relay is built from this server's port, so the order matters. The players come last and
    // are destroyed first, while the server, relay and main thread still exist.
    test::LoopbackRoomd roomd;
    FaultRelay relay;
    TestMainThread main;
    std::vector<std::unique_ptr<Player>> players;
};

TEST_F(RelayRejoinTest, ADroppedPlayerRejoinsItsOwnSlotWithinTheWindow) {
    // The host bypasses the relay, so it stays in the room during the cut and can witness the
    // drop.
    Player& host = Connect(roomd.port());
    ASSERT_TRUE(host.client->CreateRoom(kRoomName, RoomOptions{true, true, 10, 20, {"M", "B"}}, {}));
    ASSERT_TRUE(InRoom(host));
    Player& relayed = Connect(relay.port());
    ASSERT_TRUE(relayed.client->JoinRoom(kRoomName));
    ASSERT_TRUE(InRoom(relayed));
    relayed.client->SetLocalPlayerProperties({{"k", Value(3)}});
    const std::int32_t actor = relayed.client->LocalActorNumber();

    CutUntilDropped(relayed, host);
    ToLobby(relayed);
    ASSERT_TRUE(relayed.client->JoinRoom(kRoomName));
    ASSERT_TRUE(InRoom(relayed));
    EXPECT_EQ(relayed.client->LocalActorNumber(), actor) << "the same slot, not a new player";
    // Shows that the relay really discarded traffic, so the drop was not caused by something else.
    EXPECT_GT(relay.Dropped(), 0u);
}

TEST_F(RelayRejoinTest, DelayedReorderedAndDuplicatedTrafficStillCarriesAJoin) {
    // The faults are switched on before anyone connects through the relay, so the handshake has to
    // survive them as well as the join.
    relay.SetDelay(0.03);
    relay.SetReorder(true);
    relay.SetDuplicate(true);
    Player& host = Connect(roomd.port());
    ASSERT_TRUE(host.client->CreateRoom(kRoomName, RoomOptions{true, true, 10, 20, {"M", "B"}}, {}));
    ASSERT_TRUE(InRoom(host));
    Player& relayed = Connect(relay.port());
    ASSERT_TRUE(relayed.client->JoinRoom(kRoomName));
    ASSERT_TRUE(InRoom(relayed));
    relayed.client->SetLocalPlayerProperties({{"k", Value(7)}});
    // Built with the same Describe the values use, so for actor 2 the line is "player 2 properties
    // {k: 7}". It reaches the host only if the update crossed the relay.
    const std::string update = "player " + std::to_string(relayed.client->LocalActorNumber()) +
                               " properties " + Value(ValueMap{{"k", Value(7)}}).Describe();
    EXPECT_TRUE(main.RunUntil([&] { return host.listener.Has(update); }));
}

class RelayRejoinPastWindowTest : public RelayRejoinTest {
protected:
    // Half a second is short enough to wait out in a test.
    RelayRejoinPastWindowTest() : RelayRejoinTest(0.5) {}
};

TEST_F(RelayRejoinPastWindowTest, PastTheWindowTheEmptiedRoomIsGone) {
    Player& host = Connect(roomd.port());
    ASSERT_TRUE(host.client->CreateRoom(kRoomName, RoomOptions{true, true, 10, 20, {"M", "B"}}, {}));
    ASSERT_TRUE(InRoom(host));
    Player& relayed = Connect(relay.port());
    ASSERT_TRUE(relayed.client->JoinRoom(kRoomName));
    ASSERT_TRUE(InRoom(relayed));

    CutUntilDropped(relayed, host);
    // The host leaves after the drop has been seen, so nobody active remains and only the dropped
    // player's slot still holds the room.
    host.client->LeaveRoom();
    ASSERT_TRUE(main.RunUntil([&] { return host.listener.Has("left"); }));
    // Past the slot's half-second window; nothing else is awaited here.
    main.RunUntil([] { return false; }, std::chrono::milliseconds(1500));
    // Connecting must still work; it is the room that is gone, not the server.
    ToLobby(relayed);
    ASSERT_TRUE(relayed.client->JoinRoom(kRoomName));
    EXPECT_TRUE(main.RunUntil([&] {
        // Matches on the start of the line only, so the test does not depend on the reason given
        // for the failure.
        for (const std::string& line : relayed.listener.lines)
            if (line.rfind("join failed", 0) == 0) return true;
        return false;
    }));
    EXPECT_NE(relayed.client->State(), RoomClientState::InRoom);
}

}  // namespace
}  // namespace sf
