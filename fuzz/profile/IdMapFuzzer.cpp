// Any bytes as a stored id map: parsing must never crash, and what it keeps must
// survive its own text form unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/Log.h"
#include "session/IdMap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const sf::LogSinkHandle quiet([](sf::LogLevel, std::string_view) {});
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const sf::IdMap map = sf::IdMap::Parse(text);
    const std::string written = map.ToText();
    if (!(sf::IdMap::Parse(written) == map)) std::abort();
    if (map.IsEmpty() != written.empty()) std::abort();
    return 0;
}
