// An 8-bit RGBA picture with straight (not premultiplied) alpha, top row
// first: what a recipe renders to and what the cache stores.
#pragma once

#include <cstdint>
#include <vector>

namespace sf {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4

    bool isValid() const {
        return width > 0 && height > 0 && pixels.size() == static_cast<std::size_t>(width) * height * 4;
    }
};

}  // namespace sf
