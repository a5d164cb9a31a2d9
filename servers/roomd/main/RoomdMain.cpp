// roomd: the room server process.
//   roomd --port P [--loops N] [--max-rooms N] [--host ADDRESS] [--app-id ID] [--game-version V]
//         [--peer-timeout-ms MS] [--max-connections-per-address N] [--tick-hz HZ]
//         [--directory redis://HOST:PORT [--public-host HOST] [--directory-ttl-ms MS]]
// Port 0 picks free ports; the first loop's address, where clients connect, is printed
// as "roomd listening on HOST:PORT" before anything else, then one line per further
// loop. Logs one line per room event to stdout, and on SIGTERM or SIGINT tells the
// peers, prints a summary and exits 0. With --directory the rooms are shared with the
// other roomd processes using the same Redis server.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "base/Log.h"
#include "roomd/core/RoomServer.h"
#include "roomd/directory/RedisRoomDirectory.h"
#include "roomd/front/RoomLoops.h"

namespace {

// Written by the signal handler and polled by main; volatile sig_atomic_t is a type a handler may
// set, and it keeps the wait loop reading the variable afresh.
volatile std::sig_atomic_t stopRequested = 0;

// Only sets the flag, because printing or joining threads is not allowed inside a signal handler;
// main does that work once it sees the flag.
void RequestStop(int) { stopRequested = 1; }

// Reads a whole decimal number within low to high, both included, or returns nothing. "80x" fails
// because strtol stops at the x, and a number too large for long is clamped to the largest long,
// which is above each limit used here.
std::optional<long> ParseNumber(const std::string& text, long low, long high) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The empty check is needed: strtol gives 0 for an empty text with end already on the
    // terminator, so it would otherwise pass as 0.
    if (text.empty() || *end != '\0' || value < low || value > high) return std::nullopt;
    return value;
}

// Returns the exit status so that main can report the problem and leave in one statement. Status 2
// marks a bad command line, while 1 is used when the sockets or the directory fail.
int Usage(const std::string& problem) {
    std::cerr << "roomd: " << problem << "\n"
              << "usage: roomd --port P [--loops N] [--max-rooms N] [--host ADDRESS] [--app-id ID]"
                 " [--game-version V] [--peer-timeout-ms MS] [--max-connections-per-address N] [--tick-hz HZ]"
                 " [--directory redis://HOST:PORT [--public-host HOST] [--directory-ttl-ms MS]]\n";
    return 2;
}

}  // namespace

// Checks the whole command line before opening anything, then binds the loops, joins the shared
// directory if one is given, prints the addresses and starts the threads. It then sleeps in short
// steps until a signal sets the flag, and takes things down before reading the final counters.
int main(int argc, char** argv) {
    sf::RoomLoopsSettings loopsSettings;
    // References into loopsSettings, so each flag below writes straight into the settings the
    // loops are built from.
    sf::RoomServerSettings& serverSettings = loopsSettings.server;
    sf::EnetRoomFrontSettings& frontSettings = loopsSettings.front;
    // Kept apart from the port value because 0 is a valid port and cannot stand for a missing
    // flag.
    bool hasPort = false;
    std::optional<sf::RedisAddress> directoryAddress;
    std::chrono::milliseconds directoryTtl{3000};
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        // Each flag takes a value, so this test comes before the name is looked at: an unknown
        // flag in last place is reported as missing its value. When a flag is repeated, the last
        // one wins.
        if (i + 1 >= argc) return Usage("missing value after " + flag);
        const std::string value = argv[++i];
        if (flag == "--port") {
            const auto port = ParseNumber(value, 0, 65535);
            if (!port) return Usage("the port must be 0 to 65535");
            frontSettings.port = static_cast<std::uint16_t>(*port);
            hasPort = true;
        } else if (flag == "--max-rooms") {
            const auto rooms = ParseNumber(value, 1, 1'000'000);
            if (!rooms) return Usage("--max-rooms must be 1 to 1000000");
            serverSettings.maxRooms = static_cast<int>(*rooms);
        } else if (flag == "--peer-timeout-ms") {
            const auto timeout = ParseNumber(value, 100, 600'000);
            if (!timeout) return Usage("--peer-timeout-ms must be 100 to 600000");
            frontSettings.peerTimeoutMilliseconds = static_cast<std::uint32_t>(*timeout);
        } else if (flag == "--loops") {
            const auto loops = ParseNumber(value, 1, 64);
            if (!loops) return Usage("--loops must be 1 to 64");
            loopsSettings.loops = static_cast<int>(*loops);
        } else if (flag == "--max-connections-per-address") {
            const auto connections = ParseNumber(value, 1, 100'000);
            if (!connections) return Usage("--max-connections-per-address must be 1 to 100000");
            frontSettings.maxConnectionsPerAddress = static_cast<std::size_t>(*connections);
        } else if (flag == "--tick-hz") {
            const auto hz = ParseNumber(value, 1, 1000);
            if (!hz) return Usage("--tick-hz must be 1 to 1000");
            frontSettings.tickHz = static_cast<double>(*hz);
        } else if (flag == "--directory") {
            std::string error;
            directoryAddress = sf::RedisAddress::Parse(value, error);
            if (!directoryAddress) return Usage(error);
        } else if (flag == "--public-host") {
            // An empty value is refused because an empty publicHost means that none was given, and
            // the bind host would quietly be used instead.
            if (value.empty() || value.find_first_of(" \t") != std::string::npos) {
                return Usage("--public-host must be a host name or address");
            }
            loopsSettings.publicHost = value;
        } else if (flag == "--directory-ttl-ms") {
            const auto ttl = ParseNumber(value, 300, 600'000);
            if (!ttl) return Usage("--directory-ttl-ms must be 300 to 600000");
            directoryTtl = std::chrono::milliseconds(*ttl);
        } else if (flag == "--host") {
            frontSettings.bindHost = value;
        } else if (flag == "--app-id") {
            serverSettings.appId = value;
        } else if (flag == "--game-version") {
            serverSettings.gameVersion = value;
        } else {
            return Usage("unknown option " + flag);
        }
    }
    if (!hasPort) return Usage("--port is required");
    // Other processes send clients to this address, so it must name this machine.
    const bool isWildcardHost = frontSettings.bindHost == "0.0.0.0" || frontSettings.bindHost == "::";
    // With no public host, RoomLoops::Start records the bind host as each loop's address, and a
    // wildcard there would give clients of other processes nothing to connect to.
    if (directoryAddress && isWildcardHost && loopsSettings.publicHost.empty()) {
        return Usage("--directory with --host " + frontSettings.bindHost +
                     " needs --public-host, the address clients reach this machine at");
    }
    // The sum is done in int, so it cannot wrap as the 16-bit port would. Port 65530 with 6 loops
    // ends at 65535 and passes; with 7 it reaches 65536 and is refused.
    if (frontSettings.port != 0 && frontSettings.port + loopsSettings.loops - 1 > 65535) {
        return Usage("the loops' ports run past 65535");
    }

    // Declared before loops, so it is destroyed after them. Each line is flushed, so a reader on a
    // pipe sees it at once.
    const sf::LogSinkHandle sink([](sf::LogLevel level, std::string_view line) {
        const char* prefix = level == sf::LogLevel::Error     ? "error: "
                             : level == sf::LogLevel::Warning ? "warning: "
                                                              : "";
        std::cout << prefix << line << std::endl;
    });

    // Takes a copy of the settings, so frontSettings can still be read for the lines printed
    // below.
    sf::RoomLoops loops(loopsSettings);
    std::string error;
    if (!loops.Start(error)) {
        std::cerr << "roomd: " << error << std::endl;
        return 1;
    }
    // Declared after loops, so it is destroyed first, while the directory it was given still
    // exists.
    std::unique_ptr<sf::RedisRoomDirectory> shared;
    if (directoryAddress) {
        sf::RedisRoomDirectorySettings directorySettings;
        directorySettings.address = *directoryAddress;
        directorySettings.timeToLive = directoryTtl;
        shared = std::make_unique<sf::RedisRoomDirectory>(loops.Directory(), directorySettings);
        // The first beat runs here on the main thread, so an unreachable Redis server ends the
        // process before it announces an address or starts a loop.
        if (!shared->Beat()) {
            std::cerr << "roomd: the room directory at " << directoryAddress->Describe()
                      << " cannot be reached: " << shared->LastError() << std::endl;
            return 1;
        }
        // The empty deleter makes this a non-owning pointer: the unique_ptr above remains the
        // owner. The directory must therefore let go of it before shared is destroyed, which the
        // shutdown below takes care of.
        std::shared_ptr<sf::SharedRoomNames> names(shared.get(), [](sf::SharedRoomNames*) {});
        loops.Directory()->ShareNamesWith(names);
        shared->Start();
    }

    std::cout << "roomd listening on " << frontSettings.bindHost << ":" << loops.Port(0) << std::endl;
    for (int loop = 1; loop < loops.Count(); ++loop) {
        std::cout << "roomd loop " << loop << " listening on " << frontSettings.bindHost << ":"
                  << loops.Port(loop) << std::endl;
    }

    if (shared) {
        std::cout << "roomd shares its rooms through " << directoryAddress->Describe() << " as process "
                  << shared->ProcessId() << std::endl;
    }

    // Both handlers are set before the loop threads start, so a signal during Run already leads to
    // the orderly stop.
    std::signal(SIGTERM, RequestStop);
    std::signal(SIGINT, RequestStop);
    loops.Run();
    while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(50));

    // Returns only after the loop threads are joined, which the counters read below depend on.
    loops.Stop(500);
    // The rooms are gone with the loops; other processes stop listing them at once.
    if (shared) {
        shared->Stop();
        // Drops the non-owning pointer before shared goes out of scope, so the directory is not
        // left pointing at a destroyed object.
        loops.Directory()->ShareNamesWith(nullptr);
    }
    const sf::EnetRoomFrontStats streams = loops.FrontStats();
    std::cout << "roomd stopped: " << sf::DescribeRoomServerStats(loops.ServerStats())
              << ", state updates sent " << streams.streamUpdatesSent << " in " << streams.streamBatchesSent
              << " datagrams, " << streams.streamUpdatesShed << " shed, connections refused "
              << streams.connectionsRefused << ", flooders cut " << streams.floodersCut << std::endl;
    return 0;
}
