// The port a server started with --port 0 reports on its "listening on
// 127.0.0.1:PORT" line; empty if its output ends first.
#pragma once

#include <string>

#include "ChildProcess.h"

namespace sf::test {

inline std::string ReadListeningPort(ChildProcess& server) {
    static const std::string kListening = "listening on 127.0.0.1:";
    while (true) {
        const std::string line = server.ReadLine();
        if (line.empty()) return {};
        if (const auto at = line.find(kListening); at != std::string::npos) {
            const auto start = at + kListening.size();
            std::string port = line.substr(start, line.find_first_not_of("0123456789", start) - start);
            if (!port.empty()) return port;
        }
    }
}

}  // namespace sf::test
