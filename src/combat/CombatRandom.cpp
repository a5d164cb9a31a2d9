#include "combat/CombatRandom.h"

#include <cmath>

namespace sf {

CombatRandom& CombatRandom::Shared() {
    static CombatRandom shared;
    return shared;
}

int CombatRandom::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    return std::uniform_int_distribution<int>(min, maxExclusive - 1)(generator);
}

float CombatRandom::Range(float min, float max) {
    if (!(max > min)) return min;
    // uniform_real_distribution excludes max; nextafter puts it back in reach.
    return std::uniform_real_distribution<float>(min, std::nextafter(max, max + 1))(generator);
}

}  // namespace sf
