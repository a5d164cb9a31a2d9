// How many counter raises (user id allocations) each peer address may make: a bucket
// of `burst` raises per address that refills one raise every `refillMilliseconds`, so a
// device that registers, or a household behind one address, never notices it, while
// a script can no longer burn the id space. Not thread-safe; the caller locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace sf::cloudd {

struct RaiseLimit {
    int burst = 20;
    int64_t refillMilliseconds = 30 * 1000;
    size_t maxAddresses = 100000;  // buckets kept at most
};

class RaiseLimiter {
public:
    explicit RaiseLimiter(RaiseLimit limit = {}) : limit(limit) {}

    // Takes one raise from address's bucket; false (and nothing taken) when it is empty.
    bool Take(const std::string& address, int64_t nowMilliseconds);

private:
    struct Bucket {
        double left = 0;
        int64_t updatedAt = 0;
    };
    double LeftAt(const Bucket& bucket, int64_t nowMilliseconds) const;
    void MakeRoom(int64_t nowMilliseconds);

    RaiseLimit limit;
    std::unordered_map<std::string, Bucket> buckets;
};

}  // namespace sf::cloudd
