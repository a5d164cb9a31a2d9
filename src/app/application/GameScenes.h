// The build list of the game: index 0 is the start-up scene, 1 the home scene,
// then one scene per map, named by its map id ("Map_08", "Map_Zombie_01").
// `squadfall --map` runs one scene instead: the map with the walking player.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Scene.h"

namespace sf {

std::vector<SceneDefinition> GameScenes();

// The start-up build list with scene 1 replaced by the home scene.
std::vector<SceneDefinition> WithHomeScene(std::vector<SceneDefinition> scenes);

// The map's scene with the local first-person player standing at its start.
SceneDefinition MapWalkScene(const std::string& mapId);

}  // namespace sf
