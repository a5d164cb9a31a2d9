// roomd under load. First the core's cost of relaying one state update to a full
// room against decoding the packet alone (the baseline, same run). Then the loopback
// load test: simulated clients in full rooms of 10 players, each streaming state at
// 20 Hz on the unreliable channel and sending one reliable call a second to the
// others, against an ENet front whose loop runs on one thread pinned to one core (the
// last one this process may use, or ROOMD_BENCH_SERVER_CPU); the client threads run on
// the other cores, so the clients' own cost never lands on the server's core.
// Goal: at least 200 full rooms with p99 relay latency under 5 ms and no reliable loss.
// Latency is the time from a client's send to another client's receipt, both on the
// same steady clock, so it includes both ENet stacks and the client's own decoding.
#include <benchmark/benchmark.h>
#include <enet/enet.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "roomd/core/RoomServer.h"
#include "roomd/front/EnetRoomFront.h"

namespace sf {
namespace {

constexpr int kPlayersPerRoom = 10;
constexpr int kStreamHz = 20;
constexpr int kClientThreads = 8;

using Clock = std::chrono::steady_clock;

ByteArray Stamp() {
    const std::int64_t nanoseconds =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
    ByteArray bytes(8);
    std::memcpy(bytes.data(), &nanoseconds, 8);
    return bytes;
}

double AgeMicroseconds(const ByteArray* stamp) {
    if (!stamp || stamp->size() != 8) return -1;
    std::int64_t sent = 0;
    std::memcpy(&sent, stamp->data(), 8);
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
    return static_cast<double>(now - sent) / 1000.0;
}

ClientMessage StreamUpdate(std::int32_t actor) {
    return StreamStateRequest{actor * 1000 + 1, {1, 1, Vector2{0.3f, 0.9f}, 100, Stamp()}};
}

// ---- Core relay cost

void DecodeStreamPacket(benchmark::State& state) {
    const Packet packet = EncodeClientMessage(StreamUpdate(1));
    std::string error;
    for (auto _ : state) benchmark::DoNotOptimize(DecodeClientMessage(packet, error));
}

void RelayStreamToFullRoom(benchmark::State& state) {
    RoomServer server;
    for (PeerId peer = 1; peer <= kPlayersPerRoom; ++peer) {
        server.ConnectPeer(peer, 0);
        server.HandleMessage(peer, ConnectRequest{"squadfall", "1.0"}, 0);
        if (peer == 1) {
            server.HandleMessage(
                peer, CreateRoomRequest{"room", RoomOptions{true, true, 10, 20, {}}, {}, "", {}}, 0);
        } else {
            server.HandleMessage(peer, JoinRoomRequest{"room", "", {}, 0}, 0);
        }
    }
    server.TakeDeliveries();
    const Packet packet = EncodeClientMessage(StreamUpdate(1));
    double now = 1;
    for (auto _ : state) {
        now += 0.01;  // stays inside the flood limit
        server.HandlePacket(1, packet, now);
        for (const Delivery& delivery : server.TakeDeliveries()) {
            benchmark::DoNotOptimize(EncodeServerMessage(delivery.message));
        }
    }
}

BENCHMARK(DecodeStreamPacket);
BENCHMARK(RelayStreamToFullRoom);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration)
                nanoseconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> nanoseconds;
};

// ---- Loopback load

// The server's core and the clients' cores: the last usable CPU for the server.
struct CoreSplit {
    cpu_set_t server;
    cpu_set_t clients;
    int serverCpu = -1;
};

CoreSplit SplitCores() {
    CoreSplit split;
    CPU_ZERO(&split.server);
    cpu_set_t usable;
    CPU_ZERO(&usable);
    sched_getaffinity(0, sizeof(usable), &usable);
    split.clients = usable;
    if (const char* chosen = std::getenv("ROOMD_BENCH_SERVER_CPU")) {
        split.serverCpu = std::atoi(chosen);
    } else {
        for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu) {
            if (CPU_ISSET(cpu, &usable)) {
                split.serverCpu = cpu;
                break;
            }
        }
    }
    if (split.serverCpu < 0 || !CPU_ISSET(split.serverCpu, &usable) || CPU_COUNT(&usable) < 2) {
        split.serverCpu = -1;  // nothing to split: leave every thread to the scheduler
        return split;
    }
    CPU_SET(split.serverCpu, &split.server);
    CPU_CLR(split.serverCpu, &split.clients);
    return split;
}

double ThreadCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct SimulatedPlayer {
    ENetPeer* peer = nullptr;
    int room = 0;
    int seat = 0;  // 0 creates the room
    bool isConnected = false;
    bool isAccepted = false;
    bool isInRoom = false;
    bool isScheduled = false;
    std::int32_t actor = 0;
    Clock::time_point nextStream;
    Clock::time_point nextCall;
};

struct ClientTotals {
    std::vector<float> latencies;  // microseconds, one per received relay
    std::uint64_t streamsSent = 0;
    std::uint64_t streamsReceived = 0;
    std::uint64_t callsSent = 0;
    std::uint64_t callsReceived = 0;
    int playersInRoom = 0;
};

enum class Phase { Joining, Load, Drain, Done };

// One thread's share of the players, all on one ENet host.
class ClientGroup {
public:
    ClientGroup(std::uint16_t port, int firstRoom, int rooms, std::atomic<Phase>& phase) : phase(phase) {
        host = enet_host_create(nullptr, static_cast<std::size_t>(rooms * kPlayersPerRoom), kRoomChannelCount,
                                0, 0);
        host->maximumPacketSize = kMaxServerPacketBytes;
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = port;
        for (int room = firstRoom; room < firstRoom + rooms; ++room) {
            for (int seat = 0; seat < kPlayersPerRoom; ++seat) {
                SimulatedPlayer player;
                player.room = room;
                player.seat = seat;
                player.peer = enet_host_connect(host, &address, kRoomChannelCount, 0);
                player.peer->data = reinterpret_cast<void*>(players.size());
                players.push_back(player);
            }
        }
    }
    ~ClientGroup() { enet_host_destroy(host); }

    void Run() {
        while (phase != Phase::Done) {
            ENetEvent event;
            int result = enet_host_service(host, &event, 1);
            while (result > 0) {
                Handle(event);
                result = enet_host_check_events(host, &event);
            }
            const Clock::time_point now = Clock::now();
            if (phase == Phase::Joining) SeatPlayers();
            if (phase == Phase::Load) SendLoad(now);
            enet_host_flush(host);
        }
    }

    ClientTotals totals;

private:
    void Send(SimulatedPlayer& player, const ClientMessage& message) {
        const Packet bytes = EncodeClientMessage(message);
        const bool isReliable = ChannelOf(message) == RoomChannel::Reliable;
        ENetPacket* packet =
            enet_packet_create(bytes.data(), bytes.size(), isReliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        enet_peer_send(player.peer, static_cast<enet_uint8>(ChannelOf(message)), packet);
    }

    // Seat 0 creates its room first; the others join once it exists.
    void SeatPlayers() {
        for (SimulatedPlayer& player : players) {
            if (!player.isAccepted || player.isInRoom || player.actor != 0) continue;
            const std::string name = "load-" + std::to_string(player.room);
            if (player.seat == 0) {
                Send(player, CreateRoomRequest{
                                 name, RoomOptions{true, true, kPlayersPerRoom, kStreamHz, {}}, {}, "", {}});
                player.actor = -1;
            } else if (players[static_cast<std::size_t>(&player - players.data() - player.seat)].isInRoom) {
                Send(player, JoinRoomRequest{name, "", {}, 0});
                player.actor = -1;
            }
        }
    }

    void SendLoad(Clock::time_point now) {
        for (SimulatedPlayer& player : players) {
            if (!player.isInRoom) continue;
            if (!player.isScheduled) {
                // Spread the players over the 50 ms period so the load is steady.
                const auto offset = std::chrono::microseconds(
                    (static_cast<std::size_t>(&player - players.data()) * 7919) % 50000);
                player.nextStream = now + offset;
                player.nextCall = now + offset * 20;
                player.isScheduled = true;
            }
            if (now >= player.nextStream) {
                Send(player, StreamUpdate(player.actor));
                ++totals.streamsSent;
                player.nextStream += std::chrono::milliseconds(1000 / kStreamHz);
            }
            if (now >= player.nextCall) {
                Send(player, RpcRequest{7, "Ping", RpcTarget::Others, {Stamp()}});
                ++totals.callsSent;
                player.nextCall += std::chrono::seconds(1);
            }
        }
    }

    void Handle(const ENetEvent& event) {
        SimulatedPlayer& player = players[reinterpret_cast<std::size_t>(event.peer->data)];
        if (event.type == ENET_EVENT_TYPE_CONNECT) {
            player.isConnected = true;
            Send(player, ConnectRequest{"squadfall", "1.0"});
            return;
        }
        if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
            player.isConnected = false;
            player.isInRoom = false;
            return;
        }
        if (event.type != ENET_EVENT_TYPE_RECEIVE) return;
        std::string error;
        const auto message = DecodeServerMessage({event.packet->data, event.packet->dataLength}, error);
        enet_packet_destroy(event.packet);
        if (!message) return;
        if (const auto* batch = std::get_if<StreamBatchEvent>(&*message)) {
            for (const StreamStateEvent& update : batch->updates) Receive(update);
        } else if (const auto* update = std::get_if<StreamStateEvent>(&*message)) {
            Receive(*update);
        } else if (const auto* call = std::get_if<RpcEvent>(&*message)) {
            ++totals.callsReceived;
            if (phase == Phase::Load && call->args.size() == 1) {
                totals.latencies.push_back(static_cast<float>(AgeMicroseconds(call->args[0].Bytes())));
            }
        } else if (std::holds_alternative<ConnectResponse>(*message)) {
            player.isAccepted = true;
        } else if (const auto* joined = std::get_if<RoomJoinedEvent>(&*message)) {
            player.isInRoom = true;
            player.actor = joined->actorNumber;
            ++totals.playersInRoom;
        }
    }

    void Receive(const StreamStateEvent& update) {
        ++totals.streamsReceived;
        if (phase == Phase::Load && update.values.size() == 5) {
            totals.latencies.push_back(static_cast<float>(AgeMicroseconds(update.values[4].Bytes())));
        }
    }

    std::atomic<Phase>& phase;
    ENetHost* host = nullptr;
    std::vector<SimulatedPlayer> players;
};

struct LoadResult {
    int rooms = 0;
    int playersSeated = 0;
    double seconds = 0;
    double serverCpuShare = 0;
    std::uint64_t relaysPerSecond = 0;
    double p50 = 0, p99 = 0, p999 = 0;
    std::uint64_t callsExpected = 0, callsReceived = 0;
    std::uint64_t streamsExpected = 0, streamsReceived = 0;
    double updatesPerDatagram = 0;  // state updates the server sent per stream datagram
};

LoadResult RunLoad(int rooms, double loadSeconds) {
    LoadResult result;
    result.rooms = rooms;
    RoomServerSettings settings;
    settings.maxRooms = rooms + 10;
    RoomServer server(settings);
    EnetRoomFrontSettings frontSettings;
    frontSettings.maxPeers = static_cast<std::size_t>(rooms * kPlayersPerRoom + 16);
    EnetRoomFront front(server, frontSettings);
    std::string error;
    if (!front.Start(error)) {
        std::fprintf(stderr, "roomd bench: %s\n", error.c_str());
        return result;
    }
    std::atomic<bool> isServerStopping{false};
    std::atomic<double> serverCpu{0};
    Clock::time_point loadStart, loadEnd;
    std::atomic<bool> isMeasuring{false};
    std::atomic<std::uint64_t> roomsOpen{0};  // published by the server thread, which owns the server
    const CoreSplit cores = SplitCores();
    std::thread serverThread([&] {
        pthread_setname_np(pthread_self(), "roomd-server");
        if (cores.serverCpu >= 0) pthread_setaffinity_np(pthread_self(), sizeof(cores.server), &cores.server);
        double cpuAtStart = 0;
        EnetRoomFrontStats streamsAtStart;
        bool wasMeasuring = false;
        while (!isServerStopping) {
            front.Poll(1);
            roomsOpen = server.Stats().roomsOpen;
            if (isMeasuring != wasMeasuring) {
                wasMeasuring = isMeasuring;
                if (wasMeasuring) {
                    cpuAtStart = ThreadCpuSeconds();
                    streamsAtStart = front.Stats();
                } else {
                    serverCpu = ThreadCpuSeconds() - cpuAtStart;
                    const EnetRoomFrontStats& streams = front.Stats();
                    const auto datagrams = streams.streamBatchesSent - streamsAtStart.streamBatchesSent;
                    if (datagrams > 0) {
                        result.updatesPerDatagram = static_cast<double>(streams.streamUpdatesSent -
                                                                        streamsAtStart.streamUpdatesSent) /
                                                    static_cast<double>(datagrams);
                    }
                }
            }
        }
    });

    std::atomic<Phase> phase{Phase::Joining};
    std::vector<std::unique_ptr<ClientGroup>> groups;
    const int perGroup = (rooms + kClientThreads - 1) / kClientThreads;
    for (int first = 0; first < rooms; first += perGroup) {
        groups.push_back(
            std::make_unique<ClientGroup>(front.port(), first, std::min(perGroup, rooms - first), phase));
    }
    std::vector<std::thread> clientThreads;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        clientThreads.emplace_back([&, i] {
            if (cores.serverCpu >= 0)
                pthread_setaffinity_np(pthread_self(), sizeof(cores.clients), &cores.clients);
            groups[i]->Run();
        });
    }

    // Seat everyone (bounded), then load, then let the reliable traffic drain.
    const auto seatDeadline = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < seatDeadline && roomsOpen < static_cast<std::uint64_t>(rooms)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    loadStart = Clock::now();
    phase = Phase::Load;
    isMeasuring = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(loadSeconds));
    isMeasuring = false;
    phase = Phase::Drain;
    loadEnd = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    phase = Phase::Done;
    for (std::thread& thread : clientThreads) thread.join();
    isServerStopping = true;
    serverThread.join();

    result.seconds = std::chrono::duration<double>(loadEnd - loadStart).count();
    result.serverCpuShare = serverCpu / result.seconds;
    std::vector<float> latencies;
    for (const auto& group : groups) {
        const ClientTotals& totals = group->totals;
        result.playersSeated += totals.playersInRoom;
        result.callsExpected += totals.callsSent * (kPlayersPerRoom - 1);
        result.callsReceived += totals.callsReceived;
        result.streamsExpected += totals.streamsSent * (kPlayersPerRoom - 1);
        result.streamsReceived += totals.streamsReceived;
        latencies.insert(latencies.end(), totals.latencies.begin(), totals.latencies.end());
    }
    result.relaysPerSecond = static_cast<std::uint64_t>(latencies.size() / std::max(result.seconds, 1e-9));
    if (!latencies.empty()) {
        std::sort(latencies.begin(), latencies.end());
        const auto at = [&](double q) {
            return latencies[static_cast<std::size_t>(q * (latencies.size() - 1))];
        };
        result.p50 = at(0.5) / 1000.0;
        result.p99 = at(0.99) / 1000.0;
        result.p999 = at(0.999) / 1000.0;
    }
    return result;
}

}  // namespace
}  // namespace sf

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    sf::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double decode = reporter.nanoseconds["DecodeStreamPacket"];
    const double relay = reporter.nanoseconds["RelayStreamToFullRoom"];
    if (decode > 0) {
        std::printf(
            "core relay of one state update to a full room: %.2f us, %.1fx decoding it alone (%.2f us)\n",
            relay / 1000, relay / decode, decode / 1000);
    }

    const sf::EnetLibrary library;
    std::printf(
        "loopback load: rooms of %d players, state at %d Hz plus one reliable call a second each;\n"
        "goal on one core: >= 200 full rooms, p99 relay < 5 ms, no reliable loss\n",
        sf::kPlayersPerRoom, sf::kStreamHz);
    const int serverCpu = sf::SplitCores().serverCpu;
    if (serverCpu >= 0) std::printf("server loop pinned to cpu %d, clients on the others\n", serverCpu);
    std::vector<int> steps = {100, 150, 200, 300};
    if (const char* only = std::getenv("ROOMD_BENCH_ROOMS")) steps = {std::atoi(only)};
    for (const int rooms : steps) {
        const sf::LoadResult r = sf::RunLoad(rooms, 3.0);
        std::printf(
            "  %3d rooms (%4d players seated): %7llu relays/s, latency p50 %.2f ms p99 %.2f ms p99.9 %.2f "
            "ms, "
            "reliable %llu/%llu, streams %llu/%llu, server core busy %.0f%%, %.2f updates a datagram\n",
            r.rooms, r.playersSeated, static_cast<unsigned long long>(r.relaysPerSecond), r.p50, r.p99,
            r.p999, static_cast<unsigned long long>(r.callsReceived),
            static_cast<unsigned long long>(r.callsExpected),
            static_cast<unsigned long long>(r.streamsReceived),
            static_cast<unsigned long long>(r.streamsExpected), r.serverCpuShare * 100, r.updatesPerDatagram);
    }
    return 0;
}
