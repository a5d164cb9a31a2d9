// The port a server started with --port 0 reports on its "listening on
// 127.0.0.1:PORT" line.
#pragma once

#include <string>

namespace sf::test {

// The port named on one line of output; empty when the line does not name one.
inline std::string ListeningPortIn(const std::string& line) {
    static const std::string kListening = "listening on 127.0.0.1:";
    const auto at = line.find(kListening);
    if (at == std::string::npos) return {};
    const auto start = at + kListening.size();
    return line.substr(start, line.find_first_not_of("0123456789", start) - start);
}

}  // namespace sf::test
