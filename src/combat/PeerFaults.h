// Bad input from other devices (unknown calls, wrong argument types or counts,
// huge texts, non-finite numbers): each is dropped by its handler and counted
// here, and only the first fault of each peer is logged, so a broken or hostile
// peer cannot flood the log while the match goes on.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace sf {

class PeerFaults {
public:
    static PeerFaults& Shared();

    // Counts a dropped message from `actorNumber`; logs it when it is that peer's first.
    void Report(std::int32_t actorNumber, std::string_view what);
    int Count(std::int32_t actorNumber) const;
    int Total() const { return total; }
    void Clear();

    // A peer's text cut to a length fit for a log line.
    static std::string Clip(std::string_view text);

private:
    std::map<std::int32_t, int> counts;
    int total = 0;
};

}  // namespace sf
