// Feeds arbitrary bytes to the level file reader: it must never crash, and what it
// reads keeps the record's level and never goes negative.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "session/LevelInfoReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const sf::LevelInfo info = sf::ParseLevelInfo(7, text, "fuzz");
    if (info.Level != 7 || info.HpMax < 0 || info.Speed < 0 || info.MultiExp < 0) std::abort();
    return 0;
}
