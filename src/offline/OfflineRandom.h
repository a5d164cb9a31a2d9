// The random draws of offline play (stand-up and walk variants, attack reach,
// death clips, chickens, waves, coin flights), from one seeded generator so tests replay them.
#pragma once

#include <cstdint>
#include <random>

namespace sf {

class OfflineRandom {
public:
    static OfflineRandom& Shared();

    void Seed(std::uint32_t seed) { generator.seed(seed); }
    // min..max-1; min when the range is empty.
    int Range(int min, int maxExclusive);
    // A float in min..max (min when the range is empty).
    float Value(float min, float max);

private:
    std::mt19937 generator{std::random_device{}()};
};

}  // namespace sf
