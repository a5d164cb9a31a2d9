/*
 * Computes gradient noise by hashing the four corners of the cell around a point, taking each
 * corner's slope contribution and blending them with eased weights. The permutation table is built
 * at compile time from a fixed starting state, so equal inputs agree between runs.
 */
#include "effects/PerlinNoise.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace sf {
namespace {

// A fixed permutation of 0..255, repeated so corner lookups never wrap.
constexpr std::array<std::uint8_t, 256> kPermutation = [] {
    std::array<std::uint8_t, 256> values{};
    for (int i = 0; i < 256; ++i) values[i] = static_cast<std::uint8_t>(i);
    std::uint32_t state = 0x9E3779B9u;
    // Swaps each slot with one at or below it, so every value still occurs exactly once.
    for (int i = 255; i > 0; --i) {
        state = state * 1664525u + 1013904223u;
        // Drops the low bits, which repeat with short periods in this kind of generator.
        const int j = static_cast<int>((state >> 8) % static_cast<std::uint32_t>(i + 1));
        const std::uint8_t swap = values[i];
        values[i] = values[j];
        values[j] = swap;
    }
    return values;
}();

// Masking makes column 256 the same as column 0, so the pattern repeats every 256 units on both
// axes.
int Hash(int x, int y) { return kPermutation[(kPermutation[x & 255] + y) & 255]; }

// Maps 0 to 0, 0.5 to 0.5 and 1 to 1 with no slope at the ends, so neighbouring cells join without
// a crease.
float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

float Gradient(int hash, float x, float y) {
    switch (hash & 7) {
        case 0:
            return x + y;
        case 1:
            return x - y;
        case 2:
            return -x + y;
        case 3:
            return -x - y;
        case 4:
            return x;
        case 5:
            return -x;
        case 6:
            return y;
        default:
            return -y;
    }
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

float PerlinNoise(float x, float y) {
    const float cellX = std::floor(x);
    const float cellY = std::floor(y);
    // Masking the signed value turns cell -1 into 255, so the pattern continues below zero.
    const int ix = static_cast<int>(static_cast<std::int64_t>(cellX) & 255);
    const int iy = static_cast<int>(static_cast<std::int64_t>(cellY) & 255);
    const float fx = x - cellX;
    const float fy = y - cellY;
    const float u = Fade(fx);
    const float v = Fade(fy);
    // Each corner is given the offset measured from itself, hence fx - 1 on the right.
    const float bottom = Lerp(Gradient(Hash(ix, iy), fx, fy), Gradient(Hash(ix + 1, iy), fx - 1, fy), u);
    const float top =
        Lerp(Gradient(Hash(ix, iy + 1), fx, fy - 1), Gradient(Hash(ix + 1, iy + 1), fx - 1, fy - 1), u);
    // The raw value lies in about [-1, 1].
    return 0.5f + 0.5f * Lerp(bottom, top, v);
}

}  // namespace sf
