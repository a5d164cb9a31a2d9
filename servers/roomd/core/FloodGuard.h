// Rate limit of one peer's traffic: token buckets of packets and of bytes refilled over
// the server's time, so a peer may burst briefly but not sustain more than the
// configured rates. Also keeps a smoothed byte rate, to tell who is loading a room.
#pragma once

#include <cstddef>

namespace sf {

struct FloodLimits {
    double packetsPerSecond = 200;
    double packetBurst = 400;
    double bytesPerSecond = 24 * 1024;
    double byteBurst = 48 * 1024;
};

class FloodGuard {
public:
    explicit FloodGuard(FloodLimits limits);

    // True when one more packet of `bytes` at time `now` (seconds) stays within the limits.
    bool TakePacket(double now, std::size_t bytes = 0);
    // Bytes a second over roughly the last second, as of the last packet.
    double RecentBytesPerSecond() const { return recentBytesPerSecond; }

private:
    FloodLimits limits;
    double packetTokens;
    double byteTokens;
    double recentBytesPerSecond = 0;
    double lastTime = 0;
    bool hasTime = false;
};

}  // namespace sf
