#include "app/application/GameScenes.h"

namespace sf {

std::vector<SceneDefinition> GameScenes() {
    // The start-up scene is empty until the hub is built on it; an empty scene
    // makes the game stop after its first frame.
    return {{"Start", [](Engine&) {}}};
}

}  // namespace sf
