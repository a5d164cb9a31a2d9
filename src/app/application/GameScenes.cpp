#include "app/application/GameScenes.h"

#include "app/application/MapWalker.h"
#include "match/MapScenes.h"

namespace sf {

std::vector<SceneDefinition> GameScenes() {
    // The start-up scene is empty until the hub is built on it; an empty scene
    // makes the game stop after its first frame.
    return {{"Start", [](Engine&) {}}};
}

SceneDefinition MapWalkScene(const std::string& mapId) {
    return {mapId, [mapId](Engine& engine) {
                BuildMapScene(engine, mapId);
                SpawnMapWalker(engine);
            }};
}

}  // namespace sf
