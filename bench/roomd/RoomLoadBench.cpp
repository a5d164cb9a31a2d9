// roomd under load. First the core's cost of relaying one state update to a full
// room against decoding the packet alone (the baseline, same run). Then the loopback
// load test: simulated clients in full rooms of 10 players, each streaming state at
// 20 Hz on the unreliable channel and sending one reliable call a second to the
// others, against roomd's room loops, each on its own thread pinned to its own core
// (the last ones this process may use, or from ROOMD_BENCH_SERVER_CPU down); the client
// threads run on the other cores, so the clients' own cost never lands on a server core.
// Clients come from many loopback addresses (one per three rooms), as players would,
// so the per-address caps hold; every player joins through the first loop and
// follows the redirect to its room's loop.
// Goals: on one loop, at least 350 full rooms with p99 relay latency under 40 ms, no
// reliable loss and at least 99.9% of streams delivered; on four loops pinned to four
// cores at least 1,400 full rooms under the same bounds; at most 8 KB/s down per client.
// Each step is also run on one loop sending every turn, as roomd did before it bundled
// by tick (the old one-loop figure), and set against the in-process relay's rate.
// Latency is the time from a client's send to another client's receipt, both on the
// same steady clock, so it includes both ENet stacks and the client's own decoding.
// Each step also prints how long seating everyone took, what became of the clients'
// connections (dials never answered, refusals, losses) and each loop's peak of peers
// and refusals by cap, so a step that misses a bound shows where the players went.
#include <benchmark/benchmark.h>
#include <enet/enet.h>
#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "roomd/core/RoomServer.h"
#include "roomd/front/RoomLoops.h"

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

// The server's cores (the last usable CPUs, one per loop) and the clients' cores.
struct CoreSplit {
    std::vector<int> serverCpus;
    cpu_set_t clients;
};

CoreSplit SplitCores(int loops) {
    CoreSplit split;
    cpu_set_t usable;
    CPU_ZERO(&usable);
    sched_getaffinity(0, sizeof(usable), &usable);
    split.clients = usable;
    int highest = CPU_SETSIZE - 1;
    if (const char* chosen = std::getenv("ROOMD_BENCH_SERVER_CPU")) highest = std::atoi(chosen);
    for (int cpu = highest; cpu >= 0 && static_cast<int>(split.serverCpus.size()) < loops; --cpu) {
        if (CPU_ISSET(cpu, &usable)) split.serverCpus.push_back(cpu);
    }
    if (static_cast<int>(split.serverCpus.size()) < loops || CPU_COUNT(&usable) <= loops) {
        split.serverCpus.clear();  // nothing to split: leave every thread to the scheduler
        return split;
    }
    for (const int cpu : split.serverCpus) CPU_CLR(cpu, &split.clients);
    return split;
}

double ClockSeconds(clockid_t clock) {
    timespec time{};
    clock_gettime(clock, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

constexpr int kRoomsPerAddress = 3;
constexpr int kDialsInFlight = 4;  // per address, under roomd's cap of handshakes

struct SimulatedPlayer {
    ENetPeer* peer = nullptr;
    int host = 0;  // index of the ENet host (source address) it sends from
    int room = 0;
    int seat = 0;  // 0 creates the room
    bool isDialed = false;
    bool isConnected = false;
    bool isAccepted = false;
    bool isAsked = false;  // its create or join is under way
    bool isInRoom = false;
    bool isScheduled = false;
    std::int32_t actor = 0;
    std::string redirectedRoom;  // set while it moves to its room's loop
    RoomOperation redirectedOperation = RoomOperation::JoinRoom;
    ENetAddress redirectAddress{};
    Clock::time_point nextStream;
    Clock::time_point nextCall;
};

struct ClientTotals {
    std::vector<float> latencies;  // microseconds, one per received relay
    std::uint64_t streamsSent = 0;
    std::uint64_t streamsReceived = 0;
    std::uint64_t callsSent = 0;
    std::uint64_t callsReceived = 0;
    std::uint64_t bytesReceived = 0;  // UDP payload, during the load
    int playersInRoom = 0;
    // What became of the connections: while joining, a dial the server never answered,
    // a refusal by one of its caps, another loss; a seated player's connection lost.
    std::uint64_t dialsUnanswered = 0;
    std::uint64_t joinRefusals = 0;
    std::uint64_t joinOtherDrops = 0;
    std::uint64_t seatedDrops = 0;
};

enum class Phase { Joining, Load, Drain, Done };

// One thread's share of the players, on one ENet host per source address.
class ClientGroup {
public:
    ClientGroup(std::uint16_t port, int firstRoom, int rooms, std::atomic<Phase>& phase) : phase(phase) {
        enet_address_set_host_ip(&lobby, "127.0.0.1");
        lobby.port = port;
        for (int room = firstRoom; room < firstRoom + rooms; ++room) {
            const int address = room / kRoomsPerAddress;
            if (room == firstRoom || room % kRoomsPerAddress == 0) {
                ENetAddress from{};
                const std::string ip =
                    "127.1." + std::to_string(address / 250) + "." + std::to_string(address % 250 + 1);
                enet_address_set_host_ip(&from, ip.c_str());
                // Room for a second peer each: the one that follows a redirect.
                ENetHost* host =
                    enet_host_create(&from, 2 * kRoomsPerAddress * kPlayersPerRoom, kRoomChannelCount, 0, 0);
                host->maximumPacketSize = kMaxServerPacketBytes;
                hosts.push_back(host);
            }
            for (int seat = 0; seat < kPlayersPerRoom; ++seat) {
                SimulatedPlayer player;
                player.host = static_cast<int>(hosts.size()) - 1;
                player.room = room;
                player.seat = seat;
                players.push_back(player);
            }
        }
    }
    ~ClientGroup() {
        for (ENetHost* host : hosts) enet_host_destroy(host);
    }

    void Run() {
        while (phase != Phase::Done) {
            for (ENetHost* host : hosts) {
                ENetEvent event;
                int result = enet_host_service(host, &event, 0);
                while (result > 0) {
                    Handle(event);
                    result = enet_host_check_events(host, &event);
                }
            }
            const Clock::time_point now = Clock::now();
            if (phase == Phase::Joining) SeatPlayers();
            if (phase == Phase::Load) SendLoad(now);
            for (ENetHost* host : hosts) enet_host_flush(host);
            // Waits for any of the sockets, at most a millisecond.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    std::uint64_t BytesReceived() const {
        std::uint64_t bytes = 0;
        for (const ENetHost* host : hosts) bytes += host->totalReceivedData;
        return bytes;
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

    void Dial(SimulatedPlayer& player, const ENetAddress& address) {
        player.peer =
            enet_host_connect(hosts[static_cast<std::size_t>(player.host)], &address, kRoomChannelCount, 0);
        player.peer->data = reinterpret_cast<void*>(static_cast<std::size_t>(&player - players.data()));
        player.isDialed = true;
        player.isConnected = false;
        player.isAccepted = false;
    }

    std::string RoomName(const SimulatedPlayer& player) const {
        return "load-" + std::to_string(player.room);
    }

    // Players dial a few at a time per address; seat 0 creates its room first, the others
    // join once it exists.
    void SeatPlayers() {
        std::vector<int> inFlight(hosts.size(), 0);
        for (const SimulatedPlayer& player : players) {
            if (player.isDialed && !player.isAccepted) ++inFlight[static_cast<std::size_t>(player.host)];
        }
        for (SimulatedPlayer& player : players) {
            if (!player.isDialed) {
                int& dials = inFlight[static_cast<std::size_t>(player.host)];
                if (dials >= kDialsInFlight) continue;
                ++dials;
                Dial(player, player.redirectedRoom.empty() ? lobby : player.redirectAddress);
                continue;
            }
            if (!player.isAccepted || player.isInRoom || player.isAsked) continue;
            if (player.seat == 0) {
                Send(player, CreateRoomRequest{RoomName(player),
                                               RoomOptions{true, true, kPlayersPerRoom, kStreamHz, {}},
                                               {},
                                               "",
                                               {}});
                player.isAsked = true;
            } else if (players[static_cast<std::size_t>(&player - players.data() - player.seat)].isInRoom) {
                Send(player, JoinRoomRequest{RoomName(player), "", {}, 0});
                player.isAsked = true;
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
        if (event.peer != player.peer) {
            // The connection left behind by a redirect.
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
            return;
        }
        if (event.type == ENET_EVENT_TYPE_CONNECT) {
            player.isConnected = true;
            Send(player, ConnectRequest{"squadfall", "1.0"});
            return;
        }
        if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
            if (player.isInRoom) {
                ++totals.seatedDrops;
            } else if (!player.isConnected) {
                ++totals.dialsUnanswered;
            } else if (event.data == static_cast<enet_uint32>(DisconnectCause::TooManyConnections)) {
                ++totals.joinRefusals;
            } else if (player.redirectedRoom.empty()) {
                ++totals.joinOtherDrops;  // not the lobby connection it left for a redirect
            }
            player.isConnected = false;
            if (!player.isInRoom && phase == Phase::Joining) {
                // Refused (too many handshakes from this address at once): it dials again.
                player.isDialed = false;
                player.isAsked = false;
            }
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
            if (!player.redirectedRoom.empty()) {
                // Asks again on the room's loop.
                if (player.redirectedOperation == RoomOperation::CreateRoom) {
                    Send(player, CreateRoomRequest{player.redirectedRoom,
                                                   RoomOptions{true, true, kPlayersPerRoom, kStreamHz, {}},
                                                   {},
                                                   "",
                                                   {}});
                } else {
                    Send(player, JoinRoomRequest{player.redirectedRoom, "", {}, 0});
                }
                player.redirectedRoom.clear();
                player.isAsked = true;
            }
        } else if (const auto* redirect = std::get_if<RoomRedirectEvent>(&*message)) {
            enet_address_set_host_ip(&player.redirectAddress, redirect->host.c_str());
            player.redirectAddress.port = redirect->port;
            enet_peer_disconnect(player.peer, static_cast<enet_uint32>(DisconnectCause::ClientRequested));
            player.redirectedRoom = redirect->name;
            player.redirectedOperation = redirect->operation;
            player.isDialed = false;  // dials the room's loop in turn with the others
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
    ENetAddress lobby{};
    std::vector<ENetHost*> hosts;
    std::vector<SimulatedPlayer> players;
};

struct LoadResult {
    int rooms = 0;
    int loops = 1;
    int playersSeated = 0;
    double seconds = 0;
    double serverCpuShare = 0;  // busiest loop's core
    std::uint64_t relaysPerSecond = 0;
    double p50 = 0, p99 = 0, p999 = 0;
    std::uint64_t callsExpected = 0, callsReceived = 0;
    std::uint64_t streamsExpected = 0, streamsReceived = 0;
    double updatesPerDatagram = 0;                // state updates the server sent per stream datagram
    double downBytesPerClient = 0;                // a second
    std::uint64_t updatesShed = 0, peersCut = 0;  // by the receivers' queue bounds
    double seatingSeconds = 0;
    std::string connections;  // what became of the connections, at the clients and per loop

    double StreamShare() const {
        return streamsExpected == 0
                   ? 0
                   : static_cast<double>(streamsReceived) / static_cast<double>(streamsExpected);
    }
    bool MeetsGoal() const {
        return playersSeated == rooms * kPlayersPerRoom && p99 < 40 && callsReceived == callsExpected &&
               StreamShare() >= 0.999 && downBytesPerClient <= 8 * 1024;
    }
};

// `tickHz` 0 sends every turn's state updates at the end of the turn, as roomd did before ticks.
// `isReliableOnTick` holds reliable messages for the tick too.
LoadResult RunLoad(int rooms, int loopCount, double tickHz, double loadSeconds,
                   bool isReliableOnTick = false) {
    LoadResult result;
    result.rooms = rooms;
    result.loops = loopCount;
    RoomLoopsSettings settings;
    settings.loops = loopCount;
    settings.pollMilliseconds = 1;
    settings.server.maxRooms = rooms + 10;
    // Everyone passes through the first loop's lobby; ENet holds at most 4095 peers a host.
    settings.front.maxPeers = static_cast<std::size_t>(std::min(rooms * kPlayersPerRoom + 64, 4095));
    settings.front.seatsForNewAddresses = 16;
    settings.front.tickHz = tickHz > 0 ? tickHz : 1e9;
    settings.front.isReliableOnTick = isReliableOnTick;
    if (tickHz <= 0) settings.front.minTurnSeconds = 0;  // nor did it pace its turns
    RoomLoops loops(settings);
    std::string error;
    if (!loops.Start(error)) {
        std::fprintf(stderr, "roomd bench: %s\n", error.c_str());
        return result;
    }
    const CoreSplit cores = SplitCores(loopCount);
    // Each loop's thread CPU clock, to read its core's busy share from here.
    std::vector<clockid_t> loopClocks(static_cast<std::size_t>(loopCount));
    std::atomic<int> loopsStarted{0};
    loops.Run([&](int loop) {
        pthread_getcpuclockid(pthread_self(), &loopClocks[static_cast<std::size_t>(loop)]);
        ++loopsStarted;
        pthread_setname_np(pthread_self(), ("roomd-loop-" + std::to_string(loop)).c_str());
        if (!cores.serverCpus.empty()) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cores.serverCpus[static_cast<std::size_t>(loop)], &one);
            pthread_setaffinity_np(pthread_self(), sizeof(one), &one);
        }
    });

    while (loopsStarted < loopCount) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto loopCpu = [&] {
        std::vector<double> seconds;
        for (const clockid_t clock : loopClocks) seconds.push_back(ClockSeconds(clock));
        return seconds;
    };

    std::atomic<Phase> phase{Phase::Joining};
    std::vector<std::unique_ptr<ClientGroup>> groups;
    // Whole addresses per group, so no two threads share an ENet host.
    const int addresses = (rooms + kRoomsPerAddress - 1) / kRoomsPerAddress;
    const int perGroup = ((addresses + kClientThreads - 1) / kClientThreads) * kRoomsPerAddress;
    for (int first = 0; first < rooms; first += perGroup) {
        groups.push_back(
            std::make_unique<ClientGroup>(loops.Port(0), first, std::min(perGroup, rooms - first), phase));
    }
    std::vector<std::thread> clientThreads;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        clientThreads.emplace_back([&, i] {
            if (!cores.serverCpus.empty())
                pthread_setaffinity_np(pthread_self(), sizeof(cores.clients), &cores.clients);
            groups[i]->Run();
        });
    }

    // Seat everyone (bounded), then load, then let the reliable traffic drain.
    const auto seatDeadline = Clock::now() + std::chrono::seconds(60);
    const auto seated = [&] {
        int count = 0;
        for (const auto& group : groups) count += group->totals.playersInRoom;  // approximate while running
        return count;
    };
    const auto seatStart = Clock::now();
    while (Clock::now() < seatDeadline && seated() < rooms * kPlayersPerRoom) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    result.seatingSeconds = std::chrono::duration<double>(Clock::now() - seatStart).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::vector<std::uint64_t> bytesAtStart;
    for (const auto& group : groups) bytesAtStart.push_back(group->BytesReceived());
    const std::vector<double> cpuAtStart = loopCpu();
    const Clock::time_point loadStart = Clock::now();
    phase = Phase::Load;
    std::this_thread::sleep_for(std::chrono::duration<double>(loadSeconds));
    phase = Phase::Drain;
    const Clock::time_point loadEnd = Clock::now();
    const std::vector<double> cpuAtEnd = loopCpu();
    std::vector<std::uint64_t> bytesAtEnd;
    for (const auto& group : groups) bytesAtEnd.push_back(group->BytesReceived());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    phase = Phase::Done;
    for (std::thread& thread : clientThreads) thread.join();
    loops.Stop(0);

    result.seconds = std::chrono::duration<double>(loadEnd - loadStart).count();
    for (std::size_t loop = 0; loop < cpuAtStart.size(); ++loop) {
        result.serverCpuShare =
            std::max(result.serverCpuShare, (cpuAtEnd[loop] - cpuAtStart[loop]) / result.seconds);
    }
    std::vector<float> latencies;
    std::uint64_t bytesDown = 0;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const ClientTotals& totals = groups[i]->totals;
        result.playersSeated += totals.playersInRoom;
        result.callsExpected += totals.callsSent * (kPlayersPerRoom - 1);
        result.callsReceived += totals.callsReceived;
        result.streamsExpected += totals.streamsSent * (kPlayersPerRoom - 1);
        result.streamsReceived += totals.streamsReceived;
        latencies.insert(latencies.end(), totals.latencies.begin(), totals.latencies.end());
        bytesDown += bytesAtEnd[i] - bytesAtStart[i];
    }
    ClientTotals drops;
    for (const auto& group : groups) {
        drops.dialsUnanswered += group->totals.dialsUnanswered;
        drops.joinRefusals += group->totals.joinRefusals;
        drops.joinOtherDrops += group->totals.joinOtherDrops;
        drops.seatedDrops += group->totals.seatedDrops;
    }
    char line[256];
    std::snprintf(
        line, sizeof(line),
        "seated in %.1f s; connections: %llu dials unanswered, %llu refused and %llu lost while joining, "
        "%llu lost seated; per loop: peak peers (refused for an address / for handshakes / for kept "
        "seats; extra services)",
        result.seatingSeconds, static_cast<unsigned long long>(drops.dialsUnanswered),
        static_cast<unsigned long long>(drops.joinRefusals),
        static_cast<unsigned long long>(drops.joinOtherDrops),
        static_cast<unsigned long long>(drops.seatedDrops));
    result.connections = line;
    for (int loop = 0; loop < loopCount; ++loop) {
        const EnetRoomFrontStats& each = loops.FrontStats(loop);
        std::snprintf(line, sizeof(line), " %llu (%llu/%llu/%llu; %llu)",
                      static_cast<unsigned long long>(each.peakPeers),
                      static_cast<unsigned long long>(each.refusedForAddress),
                      static_cast<unsigned long long>(each.refusedForHandshakes),
                      static_cast<unsigned long long>(each.refusedForKeptSeats),
                      static_cast<unsigned long long>(each.extraServices));
        result.connections += line;
    }
    const EnetRoomFrontStats streams = loops.FrontStats();
    result.updatesShed = streams.streamUpdatesShed;
    result.peersCut = streams.floodersCut;
    if (streams.streamBatchesSent > 0) {
        result.updatesPerDatagram =
            static_cast<double>(streams.streamUpdatesSent) / static_cast<double>(streams.streamBatchesSent);
    }
    result.downBytesPerClient =
        static_cast<double>(bytesDown) / std::max(1, result.playersSeated) / std::max(result.seconds, 1e-9);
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

namespace {

void PrintLoad(const char* label, const sf::LoadResult& r) {
    std::printf(
        "  %-24s %4d rooms (%5d seated): %8llu relays/s, p50 %.2f ms p99 %.2f ms p99.9 %.2f ms, reliable "
        "%llu/%llu, streams %.3f%% (%llu shed), %.2f updates a datagram, %.2f KB/s down a client, busiest "
        "loop core %.0f%%, %llu peers cut: %s\n",
        label, r.rooms, r.playersSeated, static_cast<unsigned long long>(r.relaysPerSecond), r.p50, r.p99,
        r.p999, static_cast<unsigned long long>(r.callsReceived),
        static_cast<unsigned long long>(r.callsExpected), r.StreamShare() * 100,
        static_cast<unsigned long long>(r.updatesShed), r.updatesPerDatagram, r.downBytesPerClient / 1024,
        r.serverCpuShare * 100, static_cast<unsigned long long>(r.peersCut),
        r.MeetsGoal() ? "within the bounds" : "OUTSIDE the bounds");
    std::printf("    %s\n", r.connections.c_str());
}

std::vector<int> Steps(const char* variable, std::vector<int> defaults) {
    const char* only = std::getenv(variable);
    if (!only) return defaults;
    std::vector<int> steps;
    for (const char* next = only; *next;) {
        char* end = nullptr;
        const long rooms = std::strtol(next, &end, 10);
        if (end == next) break;
        steps.push_back(static_cast<int>(rooms));
        next = *end == ',' ? end + 1 : end;
    }
    return steps;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    sf::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double decode = reporter.nanoseconds["DecodeStreamPacket"];
    const double relay = reporter.nanoseconds["RelayStreamToFullRoom"];
    // Relays (one update to one receiver) a second the in-process core manages on one core.
    const double inProcessRelays = relay > 0 ? (sf::kPlayersPerRoom - 1) * 1e9 / relay : 0;
    if (decode > 0) {
        std::printf(
            "core relay of one state update to a full room: %.2f us, %.1fx decoding it alone (%.2f us); "
            "%.0f relays/s in process\n",
            relay / 1000, relay / decode, decode / 1000, inProcessRelays);
    }

    const sf::EnetLibrary library;
    std::printf(
        "loopback load: rooms of %d players, state at %d Hz plus one reliable call a second each;\n"
        "bounds: p99 relay < 40 ms, no reliable loss, >= 99.9%% of streams, <= 8 KB/s down a client;\n"
        "goals: >= 350 full rooms on one loop, >= 1400 on four loops pinned to four cores\n",
        sf::kPlayersPerRoom, sf::kStreamHz);
    const double seconds = 4.0;
    // Server core time per relay: what a relay costs, whether or not the loop saturated.
    const auto costOf = [](const sf::LoadResult& r) {
        return r.relaysPerSecond ? r.serverCpuShare * 1e6 / static_cast<double>(r.relaysPerSecond) : 0;
    };
    sf::LoadResult old;
    for (const int rooms : Steps("ROOMD_BENCH_ROOMS", {100, 350})) {
        old = sf::RunLoad(rooms, 1, 0, seconds);
        PrintLoad("one loop, every turn:", old);
        const sf::LoadResult ticked = sf::RunLoad(rooms, 1, 30, seconds);
        PrintLoad("one loop, 30 Hz tick:", ticked);
        std::printf(
            "    relays/s %.2fx the every-turn loop and %.3fx the in-process relay; %.2f us of the core a "
            "relay, "
            "%.2fx the every-turn loop's %.2f us\n",
            old.relaysPerSecond ? static_cast<double>(ticked.relaysPerSecond) / old.relaysPerSecond : 0,
            inProcessRelays > 0 ? ticked.relaysPerSecond / inProcessRelays : 0, costOf(ticked),
            costOf(old) > 0 ? costOf(ticked) / costOf(old) : 0, costOf(old));
        const sf::LoadResult calls = sf::RunLoad(rooms, 1, 30, seconds, true);
        PrintLoad("one loop, calls on tick:", calls);
    }
    for (const int rooms : Steps("ROOMD_BENCH_ROOMS_FOUR_LOOPS", {1400})) {
        const sf::LoadResult four = sf::RunLoad(rooms, 4, 30, seconds);
        PrintLoad("four loops, 30 Hz tick:", four);
        std::printf(
            "    relays/s %.2fx the last every-turn loop and %.3fx the in-process relay (of one core)\n",
            old.relaysPerSecond ? static_cast<double>(four.relaysPerSecond) / old.relaysPerSecond : 0,
            inProcessRelays > 0 ? four.relaysPerSecond / inProcessRelays : 0);
    }
    return 0;
}
