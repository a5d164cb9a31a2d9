// Feeds arbitrary bytes to the PNG decoder that downloaded avatars go through: it
// must never crash, and a picture it returns must be whole and within the side cap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/pictures/PngDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    const std::optional<sf::Picture> picture = sf::DecodePng(bytes, 256);
    if (picture && (!picture->isValid() || picture->width > 256 || picture->height > 256)) std::abort();
    return 0;
}
