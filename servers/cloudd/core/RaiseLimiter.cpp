/*
 * Refills buckets without a timer: LeftAt works out from the elapsed time what a bucket holds now.
 * Take stores that amount with its time, then spends one raise. An unknown address starts with a
 * full bucket, and MakeRoom first clears space when the map is at its limit.
 */
#include "cloudd/core/RaiseLimiter.h"

#include <algorithm>

#include "base/Log.h"

namespace sf::cloudd {

double RaiseLimiter::LeftAt(const Bucket& bucket, int64_t nowMilliseconds) const {
    // A clock that steps back counts as no time passed. With a refill of 30000 ms, 45000 ms add
    // 1.5 raises, capped at burst.
    const int64_t elapsed = std::max<int64_t>(0, nowMilliseconds - bucket.updatedAt);
    const double refilled = static_cast<double>(elapsed) / static_cast<double>(limit.refillMilliseconds);
    return std::min<double>(limit.burst, bucket.left + refilled);
}

void RaiseLimiter::MakeRoom(int64_t nowMilliseconds) {
    // A full bucket is the same as none.
    std::erase_if(buckets, [&](const auto& entry) { return LeftAt(entry.second, nowMilliseconds) >= limit.burst; });
    if (buckets.size() >= limit.maxAddresses) {
        LogError("cloudd: counter raises came from more than " + std::to_string(limit.maxAddresses) +
                 " addresses at once; their limits start again");
        buckets.clear();
    }
}

bool RaiseLimiter::Take(const std::string& address, int64_t nowMilliseconds) {
    auto found = buckets.find(address);
    if (found == buckets.end()) {
        if (buckets.size() >= limit.maxAddresses) MakeRoom(nowMilliseconds);
        found = buckets.emplace(address, Bucket{static_cast<double>(limit.burst), nowMilliseconds}).first;
    }
    Bucket& bucket = found->second;
    bucket.left = LeftAt(bucket, nowMilliseconds);
    bucket.updatedAt = std::max(bucket.updatedAt, nowMilliseconds);
    if (bucket.left < 1) return false;
    bucket.left -= 1;
    return true;
}

}  // namespace sf::cloudd
