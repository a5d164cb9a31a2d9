// The push relay under load: kStreams notification streams held open on one event
// loop pinned to one core (CLOUDD_BENCH_RELAY_CORE, default 2), while kSenders
// keep-alive connections post pushes to it as fast as it answers them, each from a
// sender who is a friend of every receiver, round robin over the receivers. Every
// payload carries its send time; one epoll thread reads all streams and takes each
// delivery's latency (send to event read). Measured in one run:
//   BM_RelayInProcess   the same pushes handed to the core on one thread, delivered to
//                       in-process listeners: the figure to compare with
//   BM_RelayOverStreams deliveries per second over the sockets and their p99
// printed as vs_baseline, vs_goal_rate (10,000 deliveries/s) and vs_goal_p99 (50 ms).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "cloudd/core/CloudService.h"
#include "cloudd/front/HttpFront.h"

namespace sf::cloudd {
namespace {

constexpr int kStreams = 1000;
constexpr int kSenders = 16;
// Sets the load of the stream run: 16 senders times 4000 pushes is 64000 expected deliveries. Each
// sender cycles through all 1000 streams, so it reaches each of them 4 times and a stream receives
// 64 in total.
constexpr int kPushesPerSender = 4000;
constexpr double kGoalDeliveriesPerSecond = 10000;
constexpr double kGoalP99Milliseconds = 50;
const std::string kRelayOperator = "relay-bench-operator";
const std::string kRelayKey = "relay-bench-key";

// Wall-clock rate left by BM_RelayInProcess for BM_RelayOverStreams to divide by. It stays 0 when
// the first benchmark is filtered out, and vs_baseline is then reported as 0.
double relayBaselinePerSecond = 0;

// The clock is monotonic, and both the stamp and its reading are taken in this process, so their
// difference is a valid latency even if the system time is changed.
int64_t NowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Receivers get 500000 to 500999, clear of the sender ids, which run from 100000 to 101500 in
// steps of 100.
std::string ReceiverId(int index) { return std::to_string(500000 + index); }

// The payload of one push from sender to receiver, stamped with now.
std::string Payload(const std::string& sender, const std::string& receiver) {
    // The send time travels as msg_id. The reader thread searches for the exact bytes of this key,
    // its colon and the opening quote, so adding a space here or renaming the key would leave
    // deliveries uncounted.
    return R"({"notification":{"title":"Play","body":"Player asks you to play","badge":"1"},"data":{"msg_id":")" +
           std::to_string(NowNanoseconds()) + R"(","friend_id":")" + sender +
           R"(","type":"1","mode":"0","map":"","room":"","time":"63900000000"},"to":")" + receiver + R"("})";
}

// A service whose senders are friends of every receiver, each receiver with a push token.
struct RelayWorld {
    // The process id keeps simultaneous runs apart. Both benchmarks of one run use the same path,
    // one world after the other.
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("cloudd-relay-bench-" + std::to_string(getpid()));
    std::unique_ptr<CloudService> service;
    // Parallel lists: senders[i] authenticates with senderTokens[i], and pushTokens[r] belongs to
    // ReceiverId(r).
    std::vector<std::string> senders, senderTokens, pushTokens;

    RelayWorld() {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        CloudSettings settings;
        settings.dataDirectory = (folder / "db").string();
        settings.rules = *AccessRules::Load(std::string(SQUADFALL_DATA_DIR) + "/Cloud/rules.json");
        settings.operatorToken = kRelayOperator;
        settings.relayKey = kRelayKey;
        service = CloudService::Open(std::move(settings));
        for (int i = 0; i < kSenders; ++i) {
            // Each sender is registered in three steps: the operator sets the counter, an
            // unauthenticated write raises it by one and is answered with a claim, and that claim
            // creates the user. For i = 3 the counter goes from 1003 to 1004 and the user is
            // 100300, the value before the raise times 100.
            CloudRequest reset{"PUT", "/LastUserId.json", {{"auth", kRelayOperator}}, std::to_string(1000 + i), ""};
            service->Handle(reset);
            CloudResponse raised = service->Handle({"PUT", "/LastUserId.json", {}, std::to_string(1001 + i), ""});
            const std::string id = std::to_string((1000 + i) * 100);
            CloudResponse created = service->Handle(
                {"PUT", "/users/" + id + ".json", {{"claim", raised.headers[kClaimHeader]}}, R"({"name": "S"})", ""});
            senders.push_back(id);
            senderTokens.push_back(created.headers[kTokenHeader]);
        }
        // All receivers and friendships go in as one operator PATCH at the root, with paths as
        // keys: 1000 users and 16 times 1000 friend entries, instead of 17000 separate requests.
        Json seed = Json::object();
        for (int r = 0; r < kStreams; ++r) {
            const std::string receiver = ReceiverId(r);
            pushTokens.push_back(service->pushRelay().MintToken(receiver));
            seed["users/" + receiver] = Json{{"name", "R"}, {"push_token", pushTokens.back()}};
            for (const std::string& sender : senders) seed["friends/" + sender + "/" + receiver] = true;
        }
        service->Handle({"PATCH", "/.json", {{"auth", kRelayOperator}}, DumpJson(seed), ""});
    }
    ~RelayWorld() {
        // The service goes first because its data directory lies inside the folder being deleted.
        service.reset();
        std::filesystem::remove_all(folder);
    }
};

void BM_RelayInProcess(benchmark::State& state) {
    RelayWorld world;
    std::atomic<int64_t> delivered{0};
    std::vector<uint64_t> subscriptions;
    for (const std::string& token : world.pushTokens) {
        subscriptions.push_back(
            world.service->pushRelay().Subscribe(token, [&delivered](const std::string&) { ++delivered; }));
    }
    int next = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // One counter drives both cycles: push 1003 goes from sender 11 (1003 % 16) to receiver
        // 500003 (1003 % 1000).
        const int sender = next % kSenders;
        const std::string receiver = ReceiverId(next % kStreams);
        ++next;
        CloudResponse answer = world.service->Handle({"POST", "/push/send", {{"auth", world.senderTokens[sender]}},
                                                      Payload(world.senders[sender], receiver), ""});
        if (answer.status != 200) state.SkipWithError(answer.body.c_str());
    }
    // Wall time is taken by hand because the stream run also computes its rate from wall time. The
    // counter below is instead divided by the library's own measured time, so the two figures can
    // differ.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    relayBaselinePerSecond = static_cast<double>(delivered.load()) / std::max(1e-9, seconds);
    state.counters["deliveries_per_s"] =
        benchmark::Counter(static_cast<double>(delivered.load()), benchmark::Counter::kIsRate);
    // The listeners hold a reference to the local counter, which is destroyed before the world, so
    // they must be removed while it still exists.
    for (const uint64_t subscription : subscriptions) world.service->pushRelay().Unsubscribe(subscription);
}

// Opens a blocking loopback connection that the caller must close, or returns -1.
int Connect(int port) {
    const int descriptor = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(descriptor);
        return -1;
    }
    const int yes = 1;
    // Without this, a small request could be held back until earlier bytes are acknowledged, which
    // would show up as relay latency.
    setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    return descriptor;
}

// Repeats because send may accept only part of the bytes. MSG_NOSIGNAL turns a closed peer into a
// false result instead of a signal that would end the process.
bool SendAll(int descriptor, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t count = send(descriptor, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count <= 0) return false;
        sent += static_cast<size_t>(count);
    }
    return true;
}

// Reads one answer (headers and a Content-Length body); its status, or -1.
int ReadAnswer(int descriptor, std::string& buffer) {
    // The buffer belongs to one connection and must be passed again on each call, since bytes read
    // past the current answer stay in it for the next.
    while (true) {
        const size_t end = buffer.find("\r\n\r\n");
        if (end != std::string::npos) {
            const size_t lengthAt = buffer.find("Content-Length: ");
            // A match beyond the blank line lies in the body and is ignored; without the header
            // the body counts as empty. The 16 skips the header name, colon and space.
            const size_t length =
                lengthAt != std::string::npos && lengthAt < end ? std::strtoul(buffer.c_str() + lengthAt + 16, nullptr, 10) : 0;
            if (buffer.size() >= end + 4 + length) {
                // The status code starts at index 9, right after "HTTP/1.1 ".
                const int status = std::atoi(buffer.c_str() + 9);
                buffer.erase(0, end + 4 + length);
                return status;
            }
        }
        char chunk[4096];
        const ssize_t count = recv(descriptor, chunk, sizeof chunk, 0);
        if (count <= 0) return -1;
        buffer.append(chunk, static_cast<size_t>(count));
    }
}

double Percentile(std::vector<double>& values, double fraction) {
    if (values.empty()) return 0;
    // For 64000 values and 0.99 this picks index 63360 of the sorted order; the clamp keeps a
    // fraction of 1 inside the list. Only a partial sort is done, which reorders the caller's
    // values.
    const size_t at = std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

void BM_RelayOverStreams(benchmark::State& state) {
    RelayWorld world;
    HttpFrontSettings frontSettings;
    frontSettings.isLoggingRequests = false;
    frontSettings.maxConnectionsPerAddress = 5000;
    HttpFront front(*world.service, frontSettings);
    const int port = front.Bind("127.0.0.1", 0);
    const char* coreText = std::getenv("CLOUDD_BENCH_RELAY_CORE");
    const int core = coreText != nullptr ? std::atoi(coreText) : 2;
    std::thread loop([&front, core] {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(core, &set);
        // Pins only the calling thread, so it has to happen in here, before Run takes the thread
        // over.
        pthread_setaffinity_np(pthread_self(), sizeof set, &set);
        front.Run();
    });

    const int epoll = epoll_create1(0);
    std::vector<int> streams;
    for (int r = 0; r < kStreams; ++r) {
        const int descriptor = Connect(port);
        if (descriptor < 0) break;
        SendAll(descriptor, "GET /push/stream?push_token=" + world.pushTokens[r] + " HTTP/1.1\r\nHost: b\r\n\r\n");
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = descriptor;
        epoll_ctl(epoll, EPOLL_CTL_ADD, descriptor, &event);
        streams.push_back(descriptor);
    }
    // Pushes start only once the relay counts every connected stream as open, so none is sent to a
    // receiver still being attached.
    while (world.service->pushRelay().OpenStreamCount() < streams.size())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    const int64_t expected = static_cast<int64_t>(kSenders) * kPushesPerSender;
    std::atomic<int64_t> received{0};
    std::vector<double> latencies;
    latencies.reserve(static_cast<size_t>(expected));
    std::atomic<bool> isReading{true};
    // Only this thread touches latencies until it is joined; progress is shared through the atomic
    // counter.
    std::thread reader([&] {
        // Unparsed text per stream, indexed by descriptor. Descriptors below 65536 each have a
        // slot of their own.
        std::vector<std::string> pending(1 << 16);
        epoll_event events[256];
        char chunk[16384];
        while (isReading) {
            // The 50 ms limit lets the thread notice isReading turning false when no stream has
            // data. Polling is level-triggered, so bytes left after the single recv below wake it
            // again.
            const int ready = epoll_wait(epoll, events, 256, 50);
            for (int i = 0; i < ready; ++i) {
                const int descriptor = events[i].data.fd;
                const ssize_t count = recv(descriptor, chunk, sizeof chunk, 0);
                if (count <= 0) continue;
                std::string& text = pending[static_cast<size_t>(descriptor) % pending.size()];
                text.append(chunk, static_cast<size_t>(count));
                size_t at = 0;
                while (true) {
                    const size_t stamp = text.find("\"msg_id\":\"", at);
                    if (stamp == std::string::npos) break;
                    const size_t end = text.find('"', stamp + 10);
                    // The stamp is cut off at the end of this read. Since at has not moved past
                    // it, it stays in the text and is completed by the next read.
                    if (end == std::string::npos) break;
                    const int64_t sent = std::strtoll(text.c_str() + stamp + 10, nullptr, 10);
                    latencies.push_back(static_cast<double>(NowNanoseconds() - sent) / 1e6);
                    ++received;
                    at = end;
                }
                text.erase(0, at);
            }
        }
    });

    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> senders;
        std::atomic<int> refused{0};
        for (int s = 0; s < kSenders; ++s) {
            senders.emplace_back([&, s] {
                const int descriptor = Connect(port);
                std::string buffer;
                for (int n = 0; n < kPushesPerSender; ++n) {
                    // The offset spreads the senders out: sender 0 starts at receiver 0, sender 1
                    // at 919, sender 2 at 838.
                    const std::string body = Payload(world.senders[s], ReceiverId((s * 7919 + n) % kStreams));
                    const std::string request = "POST /push/send?auth=" + world.senderTokens[s] +
                                                " HTTP/1.1\r\nHost: b\r\nContent-Type: application/json\r\nContent-Length: " +
                                                std::to_string(body.size()) + "\r\n\r\n" + body;
                    // Waiting for the answer keeps one push in flight per sender. A failed
                    // connection or a status other than 200 counts as refused and is not waited
                    // for later.
                    if (!SendAll(descriptor, request) || ReadAnswer(descriptor, buffer) != 200) ++refused;
                }
                close(descriptor);
            });
        }
        for (std::thread& sender : senders) sender.join();
        // Accepted pushes may still be on their way when the senders finish. The limit keeps a
        // lost one from hanging the run, though the wait counts in the measured time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (received.load() < expected - refused.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        isReading = false;
        // The join must come before Percentile, which reads and reorders the list this thread was
        // filling.
        reader.join();
        const double rate = static_cast<double>(received.load()) / seconds;
        const double p99 = Percentile(latencies, 0.99);
        state.counters["streams"] = static_cast<double>(streams.size());
        state.counters["deliveries_per_s"] = rate;
        state.counters["p50_ms"] = Percentile(latencies, 0.5);
        state.counters["p99_ms"] = p99;
        state.counters["refused"] = refused.load();
        state.counters["lost"] = static_cast<double>(expected - refused.load() - received.load());
        state.counters["vs_baseline"] = relayBaselinePerSecond > 0 ? rate / relayBaselinePerSecond : 0;
        state.counters["vs_goal_rate"] = rate / kGoalDeliveriesPerSecond;
        state.counters["vs_goal_p99"] = p99 / kGoalP99Milliseconds;
    }
    for (const int descriptor : streams) close(descriptor);
    close(epoll);
    // Stop makes Run return so that the join can finish; the loop thread uses front by reference
    // and must end before front is destroyed.
    front.Stop();
    loop.join();
}

// Registered first so that the baseline exists when the stream run needs it.
BENCHMARK(BM_RelayInProcess)->Iterations(50000)->Unit(benchmark::kMicrosecond);
// A single iteration, because the loop body stops and joins a reader that is started only once,
// before the loop.
BENCHMARK(BM_RelayOverStreams)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
}  // namespace sf::cloudd
