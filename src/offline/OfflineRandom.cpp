/*
 * Draws from one generator shared through Shared, so the order of the calls decides which numbers
 * a caller gets.
 */
#include "offline/OfflineRandom.h"

namespace sf {

OfflineRandom& OfflineRandom::Shared() {
    static OfflineRandom shared;
    return shared;
}

int OfflineRandom::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    return std::uniform_int_distribution<int>(min, maxExclusive - 1)(generator);
}

float OfflineRandom::Value(float min, float max) {
    // Written as a negation so that a NaN bound returns min as well.
    if (!(max > min)) return min;
    return std::uniform_real_distribution<float>(min, max)(generator);
}

}  // namespace sf
