// Child keys for POST: 20 characters, 8 encoding the creation time in
// milliseconds and 12 random ones, in an alphabet that sorts in ASCII order, so
// keys sort by creation time; within one millisecond (or when the clock steps
// back) the random part is counted up, so every key is greater than the last.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>

namespace sf::cloudd {

class PushKeyGenerator {
public:
    explicit PushKeyGenerator(uint64_t seed);
    std::string CreateKey(int64_t nowMilliseconds);

private:
    std::mutex mutex;
    std::mt19937_64 random;
    int64_t lastTime = -1;
    std::array<int, 12> lastRandom{};
};

}  // namespace sf::cloudd
