// What a reader of the relay's server-sent events gets back for a payload: each
// line without the "\r" ending it. Shared by the relay and stream fuzz targets.
#pragma once

#include <string>
#include <string_view>

namespace sf::fuzz {

inline std::string Readable(std::string_view payload) {
    std::string expected;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = payload.find('\n', start);
        std::string_view line = payload.substr(start, end == std::string_view::npos ? end : end - start);
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        expected.append(line);
        if (end == std::string_view::npos) return expected;
        expected.push_back('\n');
        start = end + 1;
    }
}

}  // namespace sf::fuzz
