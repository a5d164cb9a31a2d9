// Rate limit of one peer's packets: a token bucket refilled over the server's time,
// so a peer may burst briefly but not sustain more than the configured rate.
#pragma once

namespace sf {

class FloodGuard {
public:
    FloodGuard(double packetsPerSecond, double burst);

    // True when one more packet at time `now` (seconds) stays within the limit.
    bool TakePacket(double now);

private:
    double packetsPerSecond;
    double burst;
    double tokens;
    double lastTime = 0;
    bool hasTime = false;
};

}  // namespace sf
