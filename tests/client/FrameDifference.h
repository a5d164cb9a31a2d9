// How much of a region changed between two frames of the same size, for the display
// tests that check something moved: a pixel counts as changed when its channels
// differ by more than 40 in all.
#pragma once

#include <algorithm>
#include <cstdlib>

#include "client/PngFile.h"

namespace sf::test {

// The share of the pixels in [left, right) x [top, bottom), clipped to the frame, that
// differ clearly; 0 for an empty region.
inline double ChangedPixelShare(const RgbaImage& a, const RgbaImage& b, int left, int top, int right,
                                int bottom) {
    int changed = 0, count = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, a.height); ++y) {
        for (int x = std::max(left, 0); x < std::min(right, a.width); ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * a.width + x) * 4;
            const int d = std::abs(a.pixels[i] - b.pixels[i]) + std::abs(a.pixels[i + 1] - b.pixels[i + 1]) +
                          std::abs(a.pixels[i + 2] - b.pixels[i + 2]);
            if (d > 40) ++changed;
            ++count;
        }
    }
    return count ? static_cast<double>(changed) / count : 0;
}

}  // namespace sf::test
