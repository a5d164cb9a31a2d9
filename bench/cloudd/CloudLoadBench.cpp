// cloudd under load, with the server pinned to two cores and every write durable
// (group commit). kClients keep-alive loopback connections each send a bounded
// number of requests of a mix of user-record reads, partial updates, message POSTs
// and ordered queries, one at a time, from kClientThreads epoll threads on the other
// cores. Measured in one run:
//   BM_BaselineInProcess   the mix handed to the core in process on one thread, each
//                          write waiting for its own commit: the figure to compare with
//   BM_LoadOverHttp/old    the old front (cpp-httplib, a thread per connection, kept in
//                          OldHttpFront for this comparison) over the same core, in a
//                          forked child on the same two cores
//   BM_LoadOverHttp/event  the cloudd binary, its event-driven front with two loops
//   BM_LoadOverPostgres/N  N cloudd processes sharing one PostgreSQL database (a throwaway
//                          cluster started here) and one port (SO_REUSEPORT), each on two
//                          cores of its own (CLOUDD_BENCH_PG_CORES, default "0,1,2,3")
//   BM_GetWhileHeld        the event front while 10,000 connections are held open
//                          (idle, a header cut short, a body cut short): the p99 of
//                          normal GETs meanwhile
// and printed as ratios: vs_baseline, vs_old_front, vs_goal_req (50,000 req/s) and
// vs_goal_p99 (10 ms), vs_one_process and vs_sqlite_front for the PostgreSQL runs, and for
// the held connections against 50 ms.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "OldHttpFront.h"
#include "PostgresCluster.h"
#include "cloudd/core/CloudService.h"

namespace sf::cloudd {
namespace {

constexpr int kUsers = 2000;
constexpr int kClients = 128;
// Client threads, each driving its share of the connections through epoll, so the
// clients cost few wakeups (on loopback the server pays for waking its peers).
constexpr int kClientThreads = 4;
constexpr int kRequestsPerClient = 1000;
constexpr int kHeldConnections = 10000;
constexpr int kHeldSources = 100;  // source addresses 127.0.1.1 ..., under the per-address cap
constexpr int kProbeRequests = 3000;
constexpr double kGoalRequestsPerSecond = 50000;
constexpr double kGoalP99Milliseconds = 10;
constexpr double kGoalHeldP99Milliseconds = 50;
const std::string kOperatorToken = "bench-operator-token";

double baselineRequestsPerSecond = 0;
double oldFrontRequestsPerSecond = 0;
double eventFrontRequestsPerSecond = 0;
double onePostgresProcessRequestsPerSecond = 0;

// The cores the server may use: CLOUDD_BENCH_CORES ("2,3") or the first two. On a busy
// machine pick idle ones; the figures mean "two cores" only when those two are free.
std::vector<int> CoreList(const char* variable, const char* fallback) {
    std::vector<int> cores;
    const char* text = std::getenv(variable);
    std::string list = text != nullptr ? text : fallback;
    size_t start = 0;
    while (start < list.size()) {
        const size_t comma = std::min(list.find(',', start), list.size());
        cores.push_back(std::atoi(list.substr(start, comma - start).c_str()));
        start = comma + 1;
    }
    return cores;
}

std::vector<int> ServerCores() { return CoreList("CLOUDD_BENCH_CORES", "0,1"); }

void PinTo(const std::vector<int>& cores, bool isComplement) {
    cpu_set_t set;
    CPU_ZERO(&set);
    const int count = static_cast<int>(std::thread::hardware_concurrency());
    for (int core = 0; core < count; ++core) {
        const bool isListed = std::find(cores.begin(), cores.end(), core) != cores.end();
        if (isListed != isComplement) CPU_SET(core, &set);
    }
    sched_setaffinity(0, sizeof set, &set);
}

struct MixRequest {
    std::string method, target, body;
};

// One request of the mix for a device acting as user `me`.
MixRequest NextRequest(std::mt19937& random, int me, int64_t time) {
    const int other = static_cast<int>(random() % kUsers);
    const std::string auth = "auth=" + kOperatorToken;
    switch (random() % 10) {
        case 0:
        case 1:
        case 2:
        case 3:
            return {"GET", "/users/" + std::to_string(other) + ".json?" + auth, ""};
        case 4:
        case 5:
            return {"POST", "/users/" + std::to_string(me) + ".json?x-http-method-override=PATCH&" + auth,
                    R"({"level": )" + std::to_string(random() % 50) + R"(, "coin": )" +
                        std::to_string(random() % 9999) + R"(, "exp": 12})"};
        case 6:
        case 7:
            return {"POST", "/messages/" + std::to_string(other) + ".json?" + auth,
                    R"({"friend_id": )" + std::to_string(me) + R"(, "type": 1, "time": )" +
                        std::to_string(time) +
                        R"(, "status": 0, "msg": "", "room": "", "map": "", "mode": 0})"};
        case 8:
            return {"GET",
                    "/messages/" + std::to_string(me) + ".json?orderBy=%22time%22&startAt=" +
                        std::to_string(time - 86400) + "&limitToLast=20&" + auth,
                    ""};
        default:
            return {"GET",
                    "/users.json?orderBy=%22name_search%22&equalTo=%22player%20" + std::to_string(other) +
                        "%22&limitToFirst=20&" + auth,
                    ""};
    }
}

std::string UserRecord(int id) {
    return R"({"uuid": "device-)" + std::to_string(id) + R"(", "name": "Player )" + std::to_string(id) +
           R"(", "name_search": "player )" + std::to_string(id) +
           R"(", "level": 1, "exp": 0, "coin": 100, "fs": 25, "score": 0, "team_win": 0, "deathmatch_win": 0,
              "friend_win": 0, "list_item": "", "msg_num": 0, "push_token": "", "last_login": 0})";
}

class TempFolder {
public:
    TempFolder()
        : path(std::filesystem::temp_directory_path() /
               ("cloudd-bench-" + std::to_string(getpid()) + "-" + std::to_string(++count))) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;

private:
    static inline int count = 0;
};

std::unique_ptr<CloudService> OpenBenchService(const std::filesystem::path& folder) {
    CloudSettings settings;
    settings.dataDirectory = (folder / "db").string();
    settings.rules = *AccessRules::Load(std::string(SQUADFALL_DATA_DIR) + "/Cloud/rules.json");
    settings.operatorToken = kOperatorToken;
    return CloudService::Open(std::move(settings));
}

enum class Front { Old, Event, Postgres };

// The server on the server cores; its port once it listens. The event front is the
// cloudd binary; the old one runs the same core in a forked child. On PostgreSQL the
// binary keeps its tree in store and may share port with other processes.
class PinnedServer {
public:
    PinnedServer(const std::filesystem::path& folder, Front front, const std::string& store = "",
                 int sharedPort = 0, std::vector<int> cores = ServerCores()) {
        const std::string tokenFile = (folder / "operator-token").string();
        std::FILE* file = std::fopen(tokenFile.c_str(), "w");
        std::fputs(kOperatorToken.c_str(), file);
        std::fclose(file);
        int output[2];
        if (pipe(output) != 0) return;
        std::fflush(nullptr);
        pid = fork();
        if (pid == 0) {
            PinTo(cores, false);
            close(output[0]);
            if (front == Front::Old) RunOldFront(folder, output[1]);
            dup2(output[1], STDOUT_FILENO);
            close(output[1]);
            const std::string data = (folder / "db").string();
            const std::string rules = std::string(SQUADFALL_DATA_DIR) + "/Cloud/rules.json";
            const std::string loops = std::to_string(cores.size());
            if (front == Front::Postgres) {
                const std::string portText = std::to_string(sharedPort);
                execl(CLOUDD_BINARY, CLOUDD_BINARY, "--port", portText.c_str(), "--store", store.c_str(),
                      "--rules", rules.c_str(), "--operator-token-file", tokenFile.c_str(), "--threads",
                      loops.c_str(), "--quiet", static_cast<char*>(nullptr));
                _exit(127);
            }
            execl(CLOUDD_BINARY, CLOUDD_BINARY, "--port", "0", "--data", data.c_str(), "--rules",
                  rules.c_str(), "--operator-token-file", tokenFile.c_str(), "--threads", loops.c_str(),
                  "--quiet", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(output[1]);
        char line[128] = {};
        std::FILE* stream = fdopen(output[0], "r");
        if (stream && std::fgets(line, sizeof line, stream)) {
            const char* colon = std::strrchr(line, ':');
            if (colon) port = std::atoi(colon + 1);
        }
        if (stream) std::fclose(stream);
    }
    // User and system time the server has used so far, in seconds.
    double CpuSeconds() const {
        std::FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
        if (file == nullptr) return 0;
        char text[1024] = {};
        const size_t length = std::fread(text, 1, sizeof text - 1, file);
        std::fclose(file);
        // Fields after the command name (which ends with the last ')'): utime and stime are 14 and 15.
        const char* field = std::strrchr(text, ')');
        if (field == nullptr || length == 0) return 0;
        unsigned long long userTicks = 0, systemTicks = 0;
        std::sscanf(field + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &userTicks,
                    &systemTicks);
        return static_cast<double>(userTicks + systemTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    ~PinnedServer() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    int port = -1;

private:
    [[noreturn]] static void RunOldFront(const std::filesystem::path& folder, int output) {
        std::unique_ptr<CloudService> service = OpenBenchService(folder);
        if (!service) _exit(1);
        // As it ran: a pool of threads, a few more than the clients.
        OldHttpFront front(*service, {kClients + 8, false});
        const int bound = front.Bind("127.0.0.1", 0);
        const std::string line = "cloudd listening on 127.0.0.1:" + std::to_string(bound) + "\n";
        if (bound < 0 || write(output, line.data(), line.size()) < 0) _exit(1);
        close(output);
        front.Run();
        _exit(0);
    }

    pid_t pid = -1;
};

std::string RequestText(const MixRequest& request);
int CompleteAnswer(const std::string& received);

// One keep-alive loopback connection speaking just enough HTTP/1.1 for the bench.
class Connection {
public:
    explicit Connection(int port, const std::string& source = "127.0.0.1") {
        descriptor = socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        sockaddr_in local{}, server{};
        local.sin_family = server.sin_family = AF_INET;
        inet_pton(AF_INET, source.c_str(), &local.sin_addr);
        inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
        server.sin_port = htons(static_cast<uint16_t>(port));
        if (bind(descriptor, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            connect(descriptor, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
            close(descriptor);
            descriptor = -1;
        }
    }
    ~Connection() {
        if (descriptor >= 0) close(descriptor);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool IsOpen() const { return descriptor >= 0; }
    int Descriptor() const { return descriptor; }
    bool Send(std::string_view bytes) const {
        while (!bytes.empty()) {
            const ssize_t sent = send(descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0) return false;
            bytes.remove_prefix(static_cast<size_t>(sent));
        }
        return true;
    }
    // The answer's status, or -1 when the connection failed.
    int Request(const MixRequest& request) {
        if (!Send(RequestText(request))) return -1;
        received.clear();
        int status = 0;
        while ((status = CompleteAnswer(received)) == 0) {
            if (!ReceiveMore()) return -1;
        }
        return status;
    }

private:
    bool ReceiveMore() {
        char bytes[16384];
        const ssize_t count = recv(descriptor, bytes, sizeof bytes, 0);
        if (count <= 0) return false;
        received.append(bytes, static_cast<size_t>(count));
        return true;
    }

    int descriptor = -1;
    std::string received;
};

double Percentile(std::vector<double>& values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(values.size() * fraction))];
}

std::string RequestText(const MixRequest& request) {
    std::string text = request.method + " " + request.target + " HTTP/1.1\r\nHost: bench\r\n";
    if (request.method != "GET") {
        text += "Content-Type: application/json\r\nContent-Length: " + std::to_string(request.body.size()) +
                "\r\n";
    }
    return text + "\r\n" + request.body;
}

// The status of the one answer at the start of received once it is complete; 0 while incomplete.
int CompleteAnswer(const std::string& received) {
    const size_t headerEnd = received.find("\r\n\r\n");
    if (headerEnd == std::string::npos) return 0;
    size_t length = 0;
    const size_t field = received.find("\r\nContent-Length: ");
    if (field != std::string::npos && field < headerEnd)
        length = std::strtoul(&received[field + 18], nullptr, 10);
    if (received.size() < headerEnd + 4 + length) return 0;
    return received.size() > 12 ? std::atoi(&received[9]) : -1;
}

struct LoadResult {
    std::vector<double> latencies, readLatencies;
    int64_t failures = 0;
};

// One client thread: `count` connections, each sending its requests one after another.
LoadResult DriveConnections(int port, int first, int count) {
    LoadResult result;
    struct Client {
        std::unique_ptr<Connection> connection;
        std::mt19937 random;
        int sent = 0;
        bool isRead = false;
        std::string received;
        std::chrono::steady_clock::time_point start;
    };
    const int poller = epoll_create1(0);
    std::vector<Client> clients(count);
    const auto sendNext = [&](Client& client, int c) {
        const MixRequest mix = NextRequest(client.random, (first + c) * (kUsers / kClients), 63900000000);
        client.isRead = mix.method == "GET";
        client.received.clear();
        client.start = std::chrono::steady_clock::now();
        ++client.sent;
        return client.connection->Send(RequestText(mix));
    };
    int active = 0;
    for (int c = 0; c < count; ++c) {
        clients[c].connection = std::make_unique<Connection>(port);
        clients[c].random.seed(first + c + 100);
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u32 = static_cast<uint32_t>(c);
        if (!clients[c].connection->IsOpen() ||
            epoll_ctl(poller, EPOLL_CTL_ADD, clients[c].connection->Descriptor(), &event) != 0 ||
            !sendNext(clients[c], c)) {
            ++result.failures;
            continue;
        }
        ++active;
    }
    std::vector<epoll_event> events(count);
    while (active > 0) {
        const int ready = epoll_wait(poller, events.data(), count, 10000);
        if (ready <= 0) break;
        for (int e = 0; e < ready; ++e) {
            const int c = static_cast<int>(events[e].data.u32);
            Client& client = clients[c];
            char bytes[16384];
            const ssize_t received = recv(client.connection->Descriptor(), bytes, sizeof bytes, 0);
            if (received <= 0) {
                ++result.failures;
                epoll_ctl(poller, EPOLL_CTL_DEL, client.connection->Descriptor(), nullptr);
                --active;
                continue;
            }
            client.received.append(bytes, static_cast<size_t>(received));
            const int status = CompleteAnswer(client.received);
            if (status == 0) continue;
            const double milliseconds =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - client.start)
                    .count();
            result.latencies.push_back(milliseconds);
            if (client.isRead) result.readLatencies.push_back(milliseconds);
            if (status != 200) ++result.failures;
            if (client.sent == kRequestsPerClient || !sendNext(client, c)) {
                epoll_ctl(poller, EPOLL_CTL_DEL, client.connection->Descriptor(), nullptr);
                --active;
            }
        }
    }
    result.failures += active;
    close(poller);
    return result;
}

void Seed(int port) {
    httplib::Client seeder("127.0.0.1", port);
    seeder.set_keep_alive(true);
    seeder.set_tcp_nodelay(true);
    for (int id = 0; id < kUsers; ++id) {
        seeder.Put("/users/" + std::to_string(id) + ".json?auth=" + kOperatorToken, UserRecord(id),
                   "application/json");
    }
}

// The mix in process, one thread, same durability: the figure the load is measured against.
void BM_BaselineInProcess(benchmark::State& state) {
    TempFolder folder;
    std::unique_ptr<CloudService> service = OpenBenchService(folder.path);
    for (int id = 0; id < kUsers; ++id) {
        CloudRequest request;
        request.method = "PUT";
        ParseRequestTarget("/users/" + std::to_string(id) + ".json?auth=" + kOperatorToken, request.path,
                           request.parameters);
        request.body = UserRecord(id);
        service->Handle(request);
    }
    std::mt19937 random(1);
    int64_t requests = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const MixRequest mix = NextRequest(random, static_cast<int>(random() % kUsers), 63900000000);
        CloudRequest request;
        request.method = mix.method;
        ParseRequestTarget(mix.target, request.path, request.parameters);
        request.body = mix.body;
        benchmark::DoNotOptimize(service->Handle(request));
        ++requests;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    baselineRequestsPerSecond = requests / seconds;
    state.counters["req_per_s"] = baselineRequestsPerSecond;
}
BENCHMARK(BM_BaselineInProcess)->Iterations(20000)->Unit(benchmark::kMillisecond);

// Drives the mix through port once and sets the counters; the requests per second.
double MeasureLoad(benchmark::State& state, int port, const std::function<double()>& serverCpuSeconds) {
    const double cpuBefore = serverCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    std::vector<LoadResult> results(kClientThreads);
    std::vector<std::thread> clients;
    for (int t = 0; t < kClientThreads; ++t) {
        clients.emplace_back([&, t] {
            constexpr int share = kClients / kClientThreads;
            results[t] = DriveConnections(port, t * share, share);
        });
    }
    for (std::thread& client : clients) client.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::vector<double> all, reads;
    int64_t failures = 0;
    for (const LoadResult& result : results) {
        all.insert(all.end(), result.latencies.begin(), result.latencies.end());
        reads.insert(reads.end(), result.readLatencies.begin(), result.readLatencies.end());
        failures += result.failures;
    }
    const double requestsPerSecond = all.size() / seconds;
    // What a request costs the server, whatever else shares its cores.
    state.counters["server_cpu_us_per_req"] = (serverCpuSeconds() - cpuBefore) * 1e6 / all.size();
    const double p99 = Percentile(all, 0.99);
    state.counters["req_per_s"] = requestsPerSecond;
    state.counters["p50_ms"] = Percentile(all, 0.5);
    state.counters["p99_ms"] = p99;
    state.counters["max_ms"] = all.empty() ? 0 : all.back();
    state.counters["read_p99_ms"] = Percentile(reads, 0.99);
    state.counters["failures"] = static_cast<double>(failures);
    state.counters["vs_goal_req"] = requestsPerSecond / kGoalRequestsPerSecond;
    state.counters["vs_goal_p99"] = p99 / kGoalP99Milliseconds;
    if (baselineRequestsPerSecond > 0) state.counters["vs_baseline"] = requestsPerSecond / baselineRequestsPerSecond;
    return requestsPerSecond;
}

void BM_LoadOverHttp(benchmark::State& state) {
    const Front front = state.range(0) == 0 ? Front::Old : Front::Event;
    state.SetLabel(front == Front::Old ? "old front (cpp-httplib threads)" : "event front (Beast, 2 loops)");
    TempFolder folder;
    PinnedServer server(folder.path, front);
    if (server.port <= 0) {
        state.SkipWithError("cloudd did not start");
        return;
    }
    Seed(server.port);
    PinTo(ServerCores(), true);  // the clients stay off the server's cores
    for (auto _ : state) {
        const double requestsPerSecond = MeasureLoad(state, server.port, [&] { return server.CpuSeconds(); });
        if (front == Front::Old) {
            oldFrontRequestsPerSecond = requestsPerSecond;
        } else {
            eventFrontRequestsPerSecond = requestsPerSecond;
            if (oldFrontRequestsPerSecond > 0)
                state.counters["vs_old_front"] = requestsPerSecond / oldFrontRequestsPerSecond;
        }
    }
    PinTo({}, true);
}
BENCHMARK(BM_LoadOverHttp)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same mix through state.range(0) cloudd processes on one PostgreSQL database and one port.
void BM_LoadOverPostgres(benchmark::State& state) {
    const int processes = static_cast<int>(state.range(0));
    const std::vector<int> cores = CoreList("CLOUDD_BENCH_PG_CORES", "0,1,2,3");
    if (cores.size() < static_cast<size_t>(2 * processes)) {
        state.SkipWithError("CLOUDD_BENCH_PG_CORES lists fewer than two cores a process");
        return;
    }
    state.SetLabel(std::to_string(processes) + " process(es) on PostgreSQL, 2 loops each");
    sf::test::PostgresCluster cluster;
    if (!cluster.IsAvailable()) {
        state.SkipWithError(("no PostgreSQL server: " + cluster.Problem()).c_str());
        return;
    }
    const std::string store = cluster.NewDatabase();
    std::vector<std::unique_ptr<TempFolder>> folders;
    std::vector<std::unique_ptr<PinnedServer>> servers;
    int port = 0;
    for (int i = 0; i < processes; ++i) {
        folders.push_back(std::make_unique<TempFolder>());
        servers.push_back(std::make_unique<PinnedServer>(folders.back()->path, Front::Postgres, store, port,
                                                         std::vector<int>{cores[2 * i], cores[2 * i + 1]}));
        if (servers.back()->port <= 0) {
            state.SkipWithError("cloudd did not start on PostgreSQL");
            return;
        }
        port = servers.back()->port;
    }
    Seed(port);
    // Every process must show the seeded users before the load starts.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        httplib::Client probe("127.0.0.1", port);
        const auto answer = probe.Get("/users/" + std::to_string(kUsers - 1) + "/name.json?auth=" + kOperatorToken);
        if (answer && answer->body != "null") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    PinTo(std::vector<int>(cores.begin(), cores.begin() + 2 * processes), true);
    for (auto _ : state) {
        const double requestsPerSecond = MeasureLoad(state, port, [&] {
            double seconds = 0;
            for (const auto& server : servers) seconds += server->CpuSeconds();
            return seconds;
        });
        if (processes == 1) onePostgresProcessRequestsPerSecond = requestsPerSecond;
        if (processes > 1 && onePostgresProcessRequestsPerSecond > 0)
            state.counters["vs_one_process"] = requestsPerSecond / onePostgresProcessRequestsPerSecond;
        if (eventFrontRequestsPerSecond > 0)
            state.counters["vs_sqlite_front"] = requestsPerSecond / eventFrontRequestsPerSecond;
    }
    servers.clear();
    PinTo({}, true);
}
BENCHMARK(BM_LoadOverPostgres)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Normal GETs, one at a time, while 10,000 connections hold the server: a third idle,
// a third with a header cut short, a third with a body cut short.
void BM_GetWhileHeld(benchmark::State& state) {
    TempFolder folder;
    PinnedServer server(folder.path, Front::Event);
    if (server.port <= 0) {
        state.SkipWithError("cloudd did not start");
        return;
    }
    Seed(server.port);
    PinTo(ServerCores(), true);
    for (auto _ : state) {
        std::vector<std::unique_ptr<Connection>> held;
        held.reserve(kHeldConnections);
        for (int i = 0; i < kHeldConnections; ++i) {
            held.push_back(
                std::make_unique<Connection>(server.port, "127.0.1." + std::to_string(1 + i % kHeldSources)));
            if (i % 3 == 1) held.back()->Send("GET /users/1.json HTTP/1.1\r\nHo");
            if (i % 3 == 2)
                held.back()->Send("PUT /users/1/level.json HTTP/1.1\r\nContent-Length: 100\r\n\r\n12");
        }
        const size_t open =
            std::count_if(held.begin(), held.end(), [](const auto& c) { return c->IsOpen(); });
        Connection probe(server.port);
        std::mt19937 random(7);
        std::vector<double> latencies;
        int failures = 0;
        for (int i = 0; i < kProbeRequests; ++i) {
            const MixRequest get{
                "GET", "/users/" + std::to_string(random() % kUsers) + ".json?auth=" + kOperatorToken, ""};
            const auto sent = std::chrono::steady_clock::now();
            failures += probe.Request(get) != 200;
            latencies.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count());
        }
        const double p99 = Percentile(latencies, 0.99);
        state.counters["held"] = static_cast<double>(open);
        state.counters["get_p99_ms"] = p99;
        state.counters["get_max_ms"] = latencies.back();
        state.counters["failures"] = failures;
        state.counters["vs_goal_p99"] = p99 / kGoalHeldP99Milliseconds;
    }
    PinTo({}, true);
}
BENCHMARK(BM_GetWhileHeld)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace sf::cloudd

BENCHMARK_MAIN();
