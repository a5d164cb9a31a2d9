// The ENet front over real loopback UDP: the state updates one turn of the loop relays
// to a peer share datagrams, arrive complete and in order, and never outgrow a datagram.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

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

std::int64_t NowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

TEST(EnetRoomFrontTest, AFloodWithinThePacketRateLeavesOthersInTheRoomUnharmed) {
    RunningFront running;
    RawRoomPeer pinger(running.port(), "127.0.0.2");
    RawRoomPeer observer(running.port(), "127.0.0.3");
    ASSERT_TRUE(Join(pinger, CreateRoomRequest{"arena", RoomOptions{true, true, 32, 20, {}}, {}, "a", {}}));
    ASSERT_TRUE(Join(observer, JoinRoomRequest{"arena", "b", {}, 0}));

    // 30 flooders on five addresses join the room.
    std::vector<std::unique_ptr<test::ConnectionSwarm>> swarms;
    for (int i = 0; i < 5; ++i) {
        const std::string from = "127.0.0." + std::to_string(10 + i);
        swarms.push_back(std::make_unique<test::ConnectionSwarm>(running.port(), from.c_str(), 6));
    }
    for (auto& swarm : swarms) {
        std::set<ENetPeer*> asked;
        swarm->RunUntil([&] { return swarm->actors.size() == 6; }, 10000, [&] {
            for (ENetPeer* peer : swarm->acceptedPeers) {
                if (asked.insert(peer).second) swarm->Send(peer, JoinRoomRequest{"arena", "f", {}, 0});
            }
        });
        ASSERT_EQ(swarm->actors.size(), 6u);
    }

    // Each sends 7 KB calls at about 109 a second, under the packet rate limit, for 2 s.
    std::atomic<bool> isFlooding{true};
    std::vector<std::thread> flooders;
    for (auto& swarm : swarms) {
        flooders.emplace_back([&swarm] {
            auto next = std::chrono::steady_clock::now();
            swarm->Run(2000, [&] {
                if (std::chrono::steady_clock::now() < next) return;
                next += std::chrono::microseconds(9174);
                for (const auto& [peer, actor] : swarm->actors) {
                    swarm->Send(
                        peer, RpcRequest{actor * 1000 + 1, "Flood", RpcTarget::Others, {ByteArray(7000, 3)}});
                }
            });
        });
    }
    // The observer hears the pinger's calls throughout, and for a second after the flood.
    std::mutex mutex;
    std::vector<double> latencies;
    observer.onReceive = [&](const ServerMessage& message) {
        const auto* call = std::get_if<RpcEvent>(&message);
        if (!call || call->name != "Ping" || call->args.size() != 1 || !call->args[0].Bytes()) return;
        std::int64_t sent = 0;
        std::memcpy(&sent, call->args[0].Bytes()->data(), sizeof(sent));
        std::lock_guard lock(mutex);
        latencies.push_back((NowNanoseconds() - sent) / 1e6);
    };
    std::atomic<bool> isObserving{true};
    std::thread listening([&] {
        while (isObserving) observer.Pump(1);
    });
    constexpr int kPings = 300;
    auto next = std::chrono::steady_clock::now();
    for (int ping = 0; ping < kPings; ++ping) {
        ByteArray stamp(8);
        const std::int64_t now = NowNanoseconds();
        std::memcpy(stamp.data(), &now, sizeof(now));
        pinger.Send(RpcRequest{1001, "Ping", RpcTarget::Others, {stamp}});
        next += std::chrono::milliseconds(10);
        while (std::chrono::steady_clock::now() < next) pinger.Pump(1);
    }
    for (std::thread& flooder : flooders) flooder.join();
    isFlooding = false;
    // Every ping was sent; wait for the last ones to come through (the guard only stops a hung test).
    const auto heardAll = [&] {
        std::lock_guard lock(mutex);
        return latencies.size() >= static_cast<std::size_t>(kPings);
    };
    for (const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         !heardAll() && std::chrono::steady_clock::now() < guard;)
        pinger.Pump(5);
    isObserving = false;
    listening.join();
    // A flooder's disconnect may still be on its way when its 2 s are up.
    const auto cutCount = [&] {
        int cut = 0;
        for (auto& swarm : swarms) cut += swarm->disconnects[DisconnectCause::Flooding];
        return cut;
    };
    for (auto& swarm : swarms) swarm->RunUntil([&] { return cutCount() > 0; }, 2000);

    std::lock_guard lock(mutex);
    // Before the limits the observer heard almost none of them. How fast they came
    // is a figure, not a verdict: it depends on how busy the machine is.
    ASSERT_EQ(latencies.size(), static_cast<std::size_t>(kPings)) << "every ping arrives";
    std::sort(latencies.begin(), latencies.end());
    const double p99 = latencies[latencies.size() * 99 / 100];
    RecordProperty("ping_p99_ms", std::to_string(p99));
    std::printf("observer's pings through the flood: p99 %.1f ms, slowest %.1f ms\n", p99, latencies.back());
    EXPECT_GT(cutCount(), 0) << "flooders are disconnected";
}

}  // namespace
}  // namespace sf

namespace sf {
namespace {

// Every player of a busy minute dialing the first loop at once: ENet stops reading the
// socket at each peer that connects, so a turn must read on, or a loop that takes one
// connection a turn lets its socket overflow and its seated players time out.
TEST(EnetRoomFrontBurstTest, ATurnTakesManyConnectionsOfABurst) {
    constexpr int kDialers = 200;
    EnetRoomFrontSettings settings;
    settings.maxConnectionsPerAddress = kDialers;
    settings.maxHandshakesPerAddress = kDialers;
    settings.maxHandshakes = kDialers;
    settings.minTurnSeconds = 0;
    RoomServer server;
    EnetRoomFront front(server, settings);
    std::string error;
    ASSERT_TRUE(front.Start(error)) << error;

    const EnetLibrary library;
    ENetHost* dialers = enet_host_create(nullptr, kDialers, kRoomChannelCount, 0, 0);
    ENetAddress to{};
    enet_address_set_host_ip(&to, "127.0.0.1");
    to.port = front.port();
    for (int i = 0; i < kDialers; ++i) enet_host_connect(dialers, &to, kRoomChannelCount, 0);
    enet_host_flush(dialers);
    front.Poll(0);  // answers every dial
    // The dialers see their connections and acknowledge them, all before the loop's next turn.
    int connected = 0;
    ENetEvent event;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (connected < kDialers && std::chrono::steady_clock::now() < deadline) {
        if (enet_host_service(dialers, &event, 1) > 0 && event.type == ENET_EVENT_TYPE_CONNECT) ++connected;
    }
    enet_host_flush(dialers);
    ASSERT_EQ(connected, kDialers);

    for (int turn = 0; turn < 3; ++turn) front.Poll(0);
    EXPECT_GE(server.Stats().peersConnected, 90u) << "connections taken in three turns";
    for (int turn = 0; turn < 20 && server.Stats().peersConnected < kDialers; ++turn) front.Poll(0);
    EXPECT_EQ(server.Stats().peersConnected, static_cast<std::uint64_t>(kDialers));
    EXPECT_GT(front.Stats().extraServices, 0u);
    front.Stop(0);
    enet_host_destroy(dialers);
}

}  // namespace
}  // namespace sf
