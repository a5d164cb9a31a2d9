// roomd: the room server process.
//   roomd --port P [--max-rooms N] [--host ADDRESS] [--app-id ID] [--game-version V]
//         [--peer-timeout-ms MS]
// Port 0 picks a free port; the bound address is printed as "roomd listening on
// HOST:PORT" before anything else. Logs one line per room event to stdout, and on
// SIGTERM or SIGINT tells the peers, prints a summary and exits 0.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "platform/core/Log.h"
#include "roomd/core/RoomServer.h"
#include "roomd/front/EnetRoomFront.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int) { stopRequested = 1; }

std::optional<long> ParseNumber(const std::string& text, long low, long high) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < low || value > high) return std::nullopt;
    return value;
}

int Usage(const std::string& problem) {
    std::cerr << "roomd: " << problem << "\n"
              << "usage: roomd --port P [--max-rooms N] [--host ADDRESS] [--app-id ID] [--game-version V]"
                 " [--peer-timeout-ms MS]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    sf::RoomServerSettings serverSettings;
    sf::EnetRoomFrontSettings frontSettings;
    bool hasPort = false;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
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

    const sf::LogSinkHandle sink([](sf::LogLevel level, std::string_view line) {
        const char* prefix = level == sf::LogLevel::Error     ? "error: "
                             : level == sf::LogLevel::Warning ? "warning: "
                                                              : "";
        std::cout << prefix << line << std::endl;
    });

    sf::RoomServer server(serverSettings);
    sf::EnetRoomFront front(server, frontSettings);
    std::string error;
    if (!front.Start(error)) {
        std::cerr << "roomd: " << error << std::endl;
        return 1;
    }
    std::cout << "roomd listening on " << frontSettings.bindHost << ":" << front.port() << std::endl;

    std::signal(SIGTERM, RequestStop);
    std::signal(SIGINT, RequestStop);
    while (!stopRequested) front.Poll(50);

    front.Stop(500);
    const sf::EnetRoomFrontStats& streams = front.Stats();
    std::cout << "roomd stopped: " << server.DescribeStats() << ", state updates sent "
              << streams.streamUpdatesSent << " in " << streams.streamBatchesSent << " datagrams"
              << std::endl;
    return 0;
}
