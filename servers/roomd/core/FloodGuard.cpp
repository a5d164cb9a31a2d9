#include "roomd/core/FloodGuard.h"

#include <algorithm>

namespace sf {

FloodGuard::FloodGuard(double packetsPerSecond, double burst)
    : packetsPerSecond(packetsPerSecond), burst(burst), tokens(burst) {}

bool FloodGuard::TakePacket(double now) {
    if (hasTime && now > lastTime) tokens = std::min(burst, tokens + (now - lastTime) * packetsPerSecond);
    if (!hasTime || now > lastTime) lastTime = now;
    hasTime = true;
    if (tokens < 1) return false;
    tokens -= 1;
    return true;
}

}  // namespace sf
