// Puts a scene for every map id (the online maps and the zombie maps
// "Map_Zombie_01" to "Map_Zombie_03") into the engine's build list, so a map
// loads by its id. Building a map scene loads the object file "Maps/<map id>"
// (data/Maps/<map id>.json) through the engine's ObjectFileLoader; a missing or
// broken file is a logged error and the scene loads empty.
#pragma once

#include <functional>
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

// What a zombie map scene adds once its objects stand: the offline controller
// lives in a layer above this one, so whoever wires the run hands it in.
using ZombieMapSceneHook = std::function<void(Engine&)>;

// Adds the map scenes the build list does not have yet. Online maps get their
// match controller; zombie maps call the hook, when there is one.
void RegisterMapScenes(Engine& engine, ZombieMapSceneHook zombieMapHook = {});

}  // namespace sf
