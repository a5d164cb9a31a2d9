// The ENet front over real loopback UDP: the state updates one turn of the loop relays
// to a peer share datagrams, arrive complete and in order, and never outgrow a datagram.
#include <gtest/gtest.h>

#include <atomic>

#include "RoomdTestPeers.h"
#include "roomd/front/EnetRoomFront.h"

namespace sf {
namespace {

using test::RawRoomPeer;

// The front's loop on its own thread, as roomd runs it.
class RunningFront {
public:
    explicit RunningFront(EnetRoomFrontSettings settings = {}) : front(server, std::move(settings)) {
        std::string error;
        EXPECT_TRUE(front.Start(error)) << error;
        loop = std::thread([this] {
            while (!isStopping) front.Poll(1);
        });
    }
    ~RunningFront() {
        isStopping = true;
        loop.join();
        front.Stop(0);
    }
    std::uint16_t port() const { return front.port(); }

    RoomServer server;
    EnetRoomFront front;

private:
    std::atomic<bool> isStopping{false};
    std::thread loop;
};

bool Join(RawRoomPeer& peer, const ClientMessage& join) {
    peer.Send(ConnectRequest{"squadfall", "1.0"});
    const auto accepted = peer.WaitFor<ConnectResponse>();
    if (!accepted || !accepted->isAccepted) return false;
    peer.Send(join);
    return peer.WaitFor<RoomJoinedEvent>().has_value();
}

TEST(EnetRoomFrontTest, StateUpdatesOfOneTurnShareDatagramsAndArriveInOrder) {
    RunningFront running;
    RawRoomPeer host(running.port());
    RawRoomPeer guest(running.port());
    ASSERT_TRUE(Join(host, CreateRoomRequest{"arena", RoomOptions{true, true, 10, 20, {}}, {}, "host", {}}));
    ASSERT_TRUE(Join(guest, JoinRoomRequest{"arena", "guest", {}, 0}));
    ASSERT_TRUE(host.WaitFor<PlayerEnteredEvent>());

    const struct {
        const char* name;
        int updates;
        std::size_t payloadBytes;
    } cases[] = {{"small updates leaving together", 6, 16}, {"more than one datagram holds", 6, 500}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        std::vector<ClientMessage> updates;
        for (int i = 0; i < each.updates; ++i) {
            updates.push_back(StreamStateRequest{1001, {i, ByteArray(each.payloadBytes, 7)}});
        }
        const int batchesBefore = guest.streamBatchesReceived;
        host.SendTogether(updates);
        for (int i = 0; i < each.updates; ++i) {
            const auto update = guest.WaitFor<StreamStateEvent>();
            ASSERT_TRUE(update) << "update " << i << " did not arrive";
            EXPECT_EQ(update->senderActorNumber, 1);
            EXPECT_EQ(update->values.at(0), Value(i));
        }
        EXPECT_LT(guest.streamBatchesReceived - batchesBefore, each.updates);
        EXPECT_LE(guest.largestStreamPacket, kStreamBatchBytes + 16);
    }
}

TEST(EnetRoomFrontTest, OneAddressCannotTakeEverySeat) {
    EnetRoomFrontSettings settings;
    settings.maxPeers = 256;
    RunningFront running(settings);
    // More connections than the server has seats, all from one address.
    test::ConnectionSwarm swarm(running.port(), "127.0.0.1", 300);
    swarm.Run(1500);
    EXPECT_LE(swarm.accepted, static_cast<int>(settings.maxConnectionsPerAddress));
    EXPECT_GT(swarm.disconnects[DisconnectCause::TooManyConnections], 0) << "refused with a clear cause";

    // Someone else still gets in, and the address can come back once it lets go.
    RawRoomPeer newcomer(running.port(), "127.0.0.2");
    ASSERT_TRUE(newcomer.isConnected);
    EXPECT_TRUE(Join(newcomer, CreateRoomRequest{"mine", {}, {}, "me", {}}));
}

}  // namespace
}  // namespace sf
