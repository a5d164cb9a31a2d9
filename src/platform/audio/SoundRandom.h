// The synthesiser's random source: SplitMix64, whose output is fixed by its
// seed on every machine (std distributions are not), so a recipe renders the
// same samples everywhere, and the noise colours drawn from it.
#pragma once

#include <cstdint>

namespace sf {

class SoundRandom {
public:
    explicit SoundRandom(std::uint64_t seed) : state(seed) {}
    // A generator for one part of a render, independent of the order parts are drawn in.
    static SoundRandom For(std::uint64_t seed, std::uint64_t part, std::uint64_t index) {
        SoundRandom mixer(seed ^ (part * 0x9E3779B97F4A7C15ull) ^ (index * 0xC2B2AE3D27D4EB4Full));
        return SoundRandom(mixer.Next());
    }

    std::uint64_t Next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
    double Signed() { return Uniform() * 2 - 1; }                                                // [-1, 1)

private:
    std::uint64_t state;
};

// Pink (-3 dB per octave, Paul Kellett's filter) and brown (-6 dB per octave,
// a leaky sum) noise from white; all three at roughly the same loudness.
class ColouredNoise {
public:
    explicit ColouredNoise(SoundRandom random) : random(random) {}

    double White() { return random.Signed(); }
    double Pink() {
        const double white = random.Signed();
        b0 = 0.99886 * b0 + white * 0.0555179;
        b1 = 0.99332 * b1 + white * 0.0750759;
        b2 = 0.96900 * b2 + white * 0.1538520;
        b3 = 0.86650 * b3 + white * 0.3104856;
        b4 = 0.55000 * b4 + white * 0.5329522;
        b5 = -0.7616 * b5 - white * 0.0168980;
        const double pink = b0 + b1 + b2 + b3 + b4 + b5 + b6 + white * 0.5362;
        b6 = white * 0.115926;
        return pink * 0.11;
    }
    double Brown() {
        brown = (brown + 0.02 * random.Signed()) * 0.998;
        return brown * 3.5;
    }

private:
    SoundRandom random;
    double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
    double brown = 0;
};

}  // namespace sf
