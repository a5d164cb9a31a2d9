// Puts a scene for every map id (the online maps and the zombie maps
// "Map_Zombie_01" to "Map_Zombie_03") into the engine's build list, so a map
// loads by its id. Building a map scene loads the object file "Maps/<map id>"
// (data/Maps/<map id>.json) through the engine's ObjectFileLoader; a missing or
// broken file is a logged error and the scene loads empty.
#pragma once

#include <span>
#include <string_view>

namespace sf {

class Engine;

// The offline mission maps.
std::span<const char* const> ZombieMapIds();
// An online or a zombie map id.
bool IsMapId(std::string_view mapId);

// Loads the map's object file into the running scene; false (logged) when
// nothing could be loaded.
bool BuildMapScene(Engine& engine, std::string_view mapId);

// Adds the map scenes the build list does not have yet.
void RegisterMapScenes(Engine& engine);

}  // namespace sf
