// cloudd --port P (--data DIR | --store postgresql://...) [--rules FILE] [--operator-token-file FILE]
//        [--host H] [--threads N] [--idle-timeout S] [--header-timeout S] [--body-timeout S]
//        [--max-connections-per-address N] [--max-connections N] [--relay-key-file FILE]
//        [--raise-burst N] [--raise-refill S] [--quiet]
// Serves the cloud database on H (default 127.0.0.1) port P (0 picks a free port) with
// N event loops (default: one per core it may run on), prints "cloudd listening on
// H:PORT" once it accepts connections, and stops cleanly on SIGTERM or SIGINT after
// every acknowledged write is on disk. The push relay runs with the key read from the
// relay key file (first line); without one it is off. With --store the tree is kept in
// that PostgreSQL database, which several cloudd processes may share; they may then also
// listen on one port together (SO_REUSEPORT).
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "cloudd/core/CloudService.h"
#include "cloudd/core/PostgresStore.h"
#include "cloudd/front/HttpFront.h"
#include "base/Log.h"

namespace {

struct Options {
    std::string host = "127.0.0.1";
    int port = -1;
    std::string dataDirectory;
    std::string storeAddress;
    std::string rulesFile = std::string(SQUADFALL_DATA_DIR) + "/Cloud/rules.json";
    std::string operatorTokenFile;
    std::string relayKeyFile;
    sf::cloudd::HttpFrontSettings front;
    sf::cloudd::RaiseLimit raiseLimit;
};

void PrintUsage() {
    std::cerr << "usage: cloudd --port P (--data DIR | --store postgresql://...) [--rules FILE] [--operator-token-file FILE] [--host H]"
                 " [--threads N] [--idle-timeout S] [--header-timeout S] [--body-timeout S]"
                 " [--max-connections-per-address N] [--max-connections N] [--relay-key-file FILE]"
                 " [--raise-burst N] [--raise-refill S] [--quiet]\n";
}

// The cores this process may run on: one event loop each.
size_t UsableCores() {
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) == 0) return std::max(1, CPU_COUNT(&cores));
    return std::max(1u, std::thread::hardware_concurrency());
}

std::chrono::milliseconds ParseSeconds(const std::string& value) {
    const double seconds = std::stod(value);
    if (!(seconds > 0) || seconds > 86400) throw std::invalid_argument("out of range");
    return std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
}

size_t ParseCount(const std::string& value) {
    const unsigned long count = std::stoul(value);
    if (count == 0) throw std::invalid_argument("out of range");
    return count;
}

// Every held connection is a descriptor; take all the system allows this process.
void RaiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    options.front.loopCount = UsableCores();
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--quiet") {
            options.front.isLoggingRequests = false;
            continue;
        }
        if (i + 1 >= argc) {
            std::cerr << "cloudd: " << name << " needs a value\n";
            return std::nullopt;
        }
        const std::string value = argv[++i];
        try {
            if (name == "--port")
                options.port = std::stoi(value);
            else if (name == "--data")
                options.dataDirectory = value;
            else if (name == "--store")
                options.storeAddress = value;
            else if (name == "--rules")
                options.rulesFile = value;
            else if (name == "--operator-token-file")
                options.operatorTokenFile = value;
            else if (name == "--relay-key-file")
                options.relayKeyFile = value;
            else if (name == "--host")
                options.host = value;
            else if (name == "--threads")
                options.front.loopCount = ParseCount(value);
            else if (name == "--idle-timeout")
                options.front.idleTimeout = ParseSeconds(value);
            else if (name == "--header-timeout")
                options.front.headerTimeout = ParseSeconds(value);
            else if (name == "--body-timeout")
                options.front.bodyTimeout = ParseSeconds(value);
            else if (name == "--max-connections-per-address")
                options.front.maxConnectionsPerAddress = ParseCount(value);
            else if (name == "--raise-burst")
                options.raiseLimit.burst = static_cast<int>(std::min<size_t>(ParseCount(value), 1000000));
            else if (name == "--raise-refill")
                options.raiseLimit.refillMilliseconds = ParseSeconds(value).count();
            else if (name == "--max-connections")
                options.front.maxConnections = ParseCount(value);
            else {
                std::cerr << "cloudd: unknown option " << name << "\n";
                return std::nullopt;
            }
        } catch (const std::exception&) {
            std::cerr << "cloudd: " << name << " takes a positive number\n";
            return std::nullopt;
        }
    }
    if (options.port < 0 || options.port > 65535) return std::nullopt;
    if (!options.storeAddress.empty() && !sf::cloudd::IsPostgresAddress(options.storeAddress)) {
        std::cerr << "cloudd: --store takes a postgresql:// address\n";
        return std::nullopt;
    }
    if (options.dataDirectory.empty() && options.storeAddress.empty()) return std::nullopt;
    options.front.isPortShared = !options.storeAddress.empty();
    return options;
}

// The first line of the file, without surrounding blanks; nothing when unreadable or empty.
std::optional<std::string> ReadSecretLine(const std::string& file) {
    std::ifstream stream(file);
    std::string line;
    if (!stream || !std::getline(stream, line)) return std::nullopt;
    const size_t first = line.find_first_not_of(" \t\r\n");
    const size_t last = line.find_last_not_of(" \t\r\n");
    if (first == std::string::npos) return std::nullopt;
    return line.substr(first, last - first + 1);
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        PrintUsage();
        return 2;
    }
    const sf::LogSinkHandle console([](sf::LogLevel level, std::string_view line) {
        std::fprintf(stderr, "%s%.*s\n", level == sf::LogLevel::Error ? "error: " : "",
                     static_cast<int>(line.size()), line.data());
    });

    // Signals are taken by one waiting thread, so the server stops from ordinary code.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    RaiseDescriptorLimit();

    std::optional<sf::cloudd::AccessRules> rules = sf::cloudd::AccessRules::Load(options->rulesFile);
    if (!rules) return 1;
    sf::cloudd::CloudSettings settings;
    settings.dataDirectory = options->dataDirectory;
    settings.storeAddress = options->storeAddress;
    settings.raiseLimit = options->raiseLimit;
    settings.rules = std::move(*rules);
    if (!options->operatorTokenFile.empty()) {
        std::optional<std::string> token = ReadSecretLine(options->operatorTokenFile);
        if (!token) {
            sf::LogError("cloudd: cannot read an operator token from " + options->operatorTokenFile);
            return 1;
        }
        settings.operatorToken = std::move(*token);
    }
    if (!options->relayKeyFile.empty()) {
        std::optional<std::string> key = ReadSecretLine(options->relayKeyFile);
        if (!key) {
            sf::LogError("cloudd: cannot read a relay key from " + options->relayKeyFile);
            return 1;
        }
        settings.relayKey = std::move(*key);
    }
    std::unique_ptr<sf::cloudd::CloudService> service = sf::cloudd::CloudService::Open(std::move(settings));
    if (!service) return 1;

    auto front = std::make_unique<sf::cloudd::HttpFront>(*service, options->front);
    const int port = front->Bind(options->host, options->port);
    if (port < 0) {
        sf::LogError("cloudd: cannot listen on " + options->host + ":" + std::to_string(options->port));
        return 1;
    }
    std::thread signalWaiter([&front, stopSignals] {
        int received = 0;
        sigwait(&stopSignals, &received);
        sf::Log(std::string("cloudd: stopping on ") + (received == SIGTERM ? "SIGTERM" : "SIGINT"));
        front->Stop();
    });
    std::printf("cloudd listening on %s:%d\n", options->host.c_str(), port);
    std::fflush(stdout);
    const bool isServed = front->Run();
    // Run also ends when listening fails; wake the waiter so it can be joined.
    if (!isServed) kill(getpid(), SIGTERM);
    signalWaiter.join();
    // The front first: it waits for the answers still owed for writes being stored.
    front.reset();
    service.reset();
    sf::Log("cloudd: stopped");
    return isServed ? 0 : 1;
}
