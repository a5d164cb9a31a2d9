// The build list of the game: index 0 is the start-up scene, 1 the home scene,
// then one scene per map, named by its map id ("Map_08", "Map_Zombie_01").
#pragma once

#include <vector>

#include "platform/engine/Scene.h"

namespace sf {

std::vector<SceneDefinition> GameScenes();

}  // namespace sf
