// A scene's request that the pointer be hidden and locked to the window (for
// looking around without a driven body). A request lasts for the frame it is
// made in and the next, so it lapses by itself when its requester stops. The
// window honours it unless the player freed the pointer with Escape.
#pragma once

#include <cstdint>

namespace sf {

class PointerLock {
public:
    void RequestLock(std::int64_t frame) { lastRequestFrame = frame; }
    bool isLockRequested(std::int64_t frame) const {
        return lastRequestFrame >= 0 && frame - lastRequestFrame <= 1;
    }

private:
    std::int64_t lastRequestFrame = -1;
};

}  // namespace sf
