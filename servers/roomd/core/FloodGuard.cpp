/*
 * Charges each packet to a packet bucket and a byte bucket, which start full and refill by the
 * time since the last call.
 */
#include "roomd/core/FloodGuard.h"

#include <algorithm>
#include <cmath>

namespace sf {

FloodGuard::FloodGuard(FloodLimits limitsIn)
    : limits(limitsIn), packetTokens(limitsIn.packetBurst), byteTokens(limitsIn.byteBurst) {}

bool FloodGuard::TakePacket(double now, std::size_t bytes) {
    if (hasTime && now > lastTime) {
        const double elapsed = now - lastTime;
        packetTokens = std::min(limits.packetBurst, packetTokens + elapsed * limits.packetsPerSecond);
        byteTokens = std::min(limits.byteBurst, byteTokens + elapsed * limits.bytesPerSecond);
        recentBytesPerSecond *= std::exp(-elapsed);  // a one-second memory
    }
    if (!hasTime || now > lastTime) lastTime = now;
    hasTime = true;
    // Refused packets count too, so a flooding peer still shows its load.
    recentBytesPerSecond += static_cast<double>(bytes);
    // Both buckets are checked first, so a refusal spends no tokens.
    if (packetTokens < 1 || byteTokens < static_cast<double>(bytes)) return false;
    packetTokens -= 1;
    byteTokens -= static_cast<double>(bytes);
    return true;
}

}  // namespace sf
