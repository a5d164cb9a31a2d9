// The random numbers of combat (spread, pitches, death animations, cases), from
// one seeded generator so tests replay the same shots. Integer ranges exclude
// their upper end; float ranges include both ends.
#pragma once

#include <cstdint>
#include <random>

namespace sf {

class CombatRandom {
public:
    // The generator every combat component draws from.
    static CombatRandom& Shared();

    void Seed(std::uint32_t seed) { generator.seed(seed); }
    // min..max-1; min when the range is empty.
    int Range(int min, int maxExclusive);
    // min..max, both ends included.
    float Range(float min, float max);

private:
    std::mt19937 generator{std::random_device{}()};
};

}  // namespace sf
