// The room names held by every roomd process that shares one room directory, so a
// name stays unique among them and a process can find the loop of a room another
// process holds. Implemented over Redis (RedisRoomDirectory); called from every
// loop's thread, so implementations are thread-safe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sf {

struct LoopAddress {
    std::string host;
    std::uint16_t port = 0;
    bool operator==(const LoopAddress&) const = default;
};

enum class NameClaim {
    Claimed,
    Taken,
    Unreachable,  // the shared store did not answer: nobody can say the name is free
};

class SharedRoomNames {
public:
    virtual ~SharedRoomNames() = default;
    // Takes `name` for this process's room on the loop at `holder` (or moves it there
    // when this process already holds it).
    virtual NameClaim Claim(const std::string& name, const LoopAddress& holder) = 0;
    // Gives up a name this process holds; a name another process holds is left alone.
    virtual void Release(const std::string& name) = 0;
    // The loop of another process holding `name`, if any.
    virtual std::optional<LoopAddress> FindElsewhere(const std::string& name) = 0;
};

}  // namespace sf
