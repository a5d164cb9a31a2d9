// What the home calls in services that other subsystems supply. Each hook may be
// empty (that feature is not part of this build); the home then skips the call.
#pragma once

#include <functional>
#include <string>

namespace sf {

struct HomeHooks {
    // Joins a room for a map from a shortcut (battle mode already set in the hub).
    std::function<void(const std::string& mapId)> joinRoom;
};

}  // namespace sf
