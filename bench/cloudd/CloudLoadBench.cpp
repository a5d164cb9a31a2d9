// cloudd under load: 64 keep-alive loopback clients send a mix of user-record
// reads, partial updates, message POSTs and ordered queries to the real server
// binary, pinned to two cores, with every write durable (group commit). Each run
// is bounded (a fixed number of requests). The baseline is the same mix handed
// to the core in process on one thread, measured in the same run; the load
// figures print as ratios against it and against the goal (20,000 req/s, p99 10 ms).
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>

#include "cloudd/core/CloudService.h"

namespace sf::cloudd {
namespace {

constexpr int kUsers = 2000;
constexpr int kClients = 64;
constexpr int kRequestsPerClient = 1500;
constexpr double kGoalRequestsPerSecond = 20000;
constexpr double kGoalP99Milliseconds = 10;
const std::string kOperatorToken = "bench-operator-token";

double baselineRequestsPerSecond = 0;

// The cores the server may use: CLOUDD_BENCH_CORES ("2,3") or the first two. On a busy
// machine pick idle ones; the figures mean "two cores" only when those two are free.
std::vector<int> ServerCores() {
    std::vector<int> cores;
    const char* text = std::getenv("CLOUDD_BENCH_CORES");
    std::string list = text != nullptr ? text : "0,1";
    size_t start = 0;
    while (start < list.size()) {
        const size_t comma = std::min(list.find(',', start), list.size());
        cores.push_back(std::atoi(list.substr(start, comma - start).c_str()));
        start = comma + 1;
    }
    return cores;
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
        : path(std::filesystem::temp_directory_path() / ("cloudd-bench-" + std::to_string(getpid()))) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

// The server binary on two cores; its port once it listens.
class PinnedServer {
public:
    explicit PinnedServer(const std::filesystem::path& folder) {
        const std::string tokenFile = (folder / "operator-token").string();
        std::FILE* file = std::fopen(tokenFile.c_str(), "w");
        std::fputs(kOperatorToken.c_str(), file);
        std::fclose(file);
        int output[2];
        if (pipe(output) != 0) return;
        pid = fork();
        if (pid == 0) {
            cpu_set_t cores;
            CPU_ZERO(&cores);
            for (const int core : ServerCores()) CPU_SET(core, &cores);
            sched_setaffinity(0, sizeof cores, &cores);
            dup2(output[1], STDOUT_FILENO);
            close(output[0]);
            close(output[1]);
            const std::string data = (folder / "db").string();
            const std::string rules = std::string(SQUADFALL_DATA_DIR) + "/Cloud/rules.json";
            execl(CLOUDD_BINARY, CLOUDD_BINARY, "--port", "0", "--data", data.c_str(), "--rules",
                  rules.c_str(), "--operator-token-file", tokenFile.c_str(), "--threads", "72", "--quiet",
                  static_cast<char*>(nullptr));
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
    ~PinnedServer() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    int port = -1;

private:
    pid_t pid = -1;
};

// The mix in process, one thread, same durability: the figure the load is measured against.
void BM_BaselineInProcess(benchmark::State& state) {
    TempFolder folder;
    CloudSettings settings;
    settings.dataDirectory = (folder.path / "db").string();
    settings.rules = *AccessRules::Load(std::string(SQUADFALL_DATA_DIR) + "/Cloud/rules.json");
    settings.operatorToken = kOperatorToken;
    std::unique_ptr<CloudService> service = CloudService::Open(std::move(settings));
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

void BM_LoadOverHttp(benchmark::State& state) {
    TempFolder folder;
    PinnedServer server(folder.path);
    if (server.port <= 0) {
        state.SkipWithError("cloudd did not start");
        return;
    }
    {
        httplib::Client seeder("127.0.0.1", server.port);
        seeder.set_keep_alive(true);
        // Headers and body go in two writes; without this each PUT waits for a delayed ACK.
        seeder.set_tcp_nodelay(true);
        for (int id = 0; id < kUsers; ++id) {
            seeder.Put("/users/" + std::to_string(id) + ".json?auth=" + kOperatorToken, UserRecord(id),
                       "application/json");
        }
    }
    for (auto _ : state) {
        std::vector<std::vector<double>> latencies(kClients), readLatencies(kClients);
        std::atomic<int64_t> failures{0};
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c) {
            clients.emplace_back([&, c] {
                httplib::Client client("127.0.0.1", server.port);
                client.set_keep_alive(true);
                client.set_tcp_nodelay(true);
                std::mt19937 random(c + 100);
                latencies[c].reserve(kRequestsPerClient);
                for (int i = 0; i < kRequestsPerClient; ++i) {
                    const MixRequest mix = NextRequest(random, c * (kUsers / kClients), 63900000000);
                    const auto sent = std::chrono::steady_clock::now();
                    httplib::Result result = mix.method == "GET"
                                                 ? client.Get(mix.target)
                                                 : client.Post(mix.target, mix.body, "application/json");
                    const double milliseconds =
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent)
                            .count();
                    latencies[c].push_back(milliseconds);
                    if (mix.method == "GET") readLatencies[c].push_back(milliseconds);
                    if (!result || result->status != 200) {
                        ++failures;
                        std::fprintf(stderr, "failed: client %d request %d: %s %s -> %d\n", c, i,
                                     mix.method.c_str(), mix.target.c_str(),
                                     result ? result->status : -static_cast<int>(result.error()));
                    }
                }
            });
        }
        for (std::thread& client : clients) client.join();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::vector<double> all;
        for (const auto& list : latencies) all.insert(all.end(), list.begin(), list.end());
        std::sort(all.begin(), all.end());
        std::vector<double> reads;
        for (const auto& list : readLatencies) reads.insert(reads.end(), list.begin(), list.end());
        std::sort(reads.begin(), reads.end());
        const double requestsPerSecond = all.size() / seconds;
        const double p50 = all[all.size() / 2], p99 = all[all.size() * 99 / 100];
        state.counters["req_per_s"] = requestsPerSecond;
        state.counters["p50_ms"] = p50;
        state.counters["p99_ms"] = p99;
        state.counters["max_ms"] = all.back();
        if (!reads.empty()) state.counters["read_p99_ms"] = reads[reads.size() * 99 / 100];
        state.counters["failures"] = static_cast<double>(failures.load());
        state.counters["vs_goal_req"] = requestsPerSecond / kGoalRequestsPerSecond;
        state.counters["vs_goal_p99"] = p99 / kGoalP99Milliseconds;
        if (baselineRequestsPerSecond > 0)
            state.counters["vs_baseline"] = requestsPerSecond / baselineRequestsPerSecond;
    }
}
BENCHMARK(BM_LoadOverHttp)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace sf::cloudd

BENCHMARK_MAIN();
