/*
 * Supplies seconds as a double, either from the monotonic system clock or from a total that
 * Advance adds to.
 */
#include "platform/engine/Clock.h"

#include <chrono>
#include <cmath>

namespace sf {

double SteadyClock::Seconds() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void ManualClock::Advance(double seconds) {
    if (std::isfinite(seconds) && seconds > 0) now += seconds;
}

}  // namespace sf
