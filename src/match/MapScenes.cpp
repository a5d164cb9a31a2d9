/*
 * Puts one scene per map id into the engine's build list, each with a callback that the engine
 * runs to build the scene. Registration only stores these callbacks; the map's object file is read
 * when a callback runs. The callback passes the result of the load on, so a controller is added
 * only to a map that has at least one root object.
 */
#include "match/MapScenes.h"

#include <algorithm>
#include <array>
#include <string>

#include "match/BattleMaps.h"
#include "match/MatchScene.h"
#include "platform/content/ObjectFileLoader.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"

namespace sf {
namespace {

constexpr std::array<const char*, 3> kZombieMapIds = {"Map_Zombie_01", "Map_Zombie_02", "Map_Zombie_03"};

// An id already in the build list is skipped, so registering twice adds no second scene. The
// callback copies the id and the controller function because it runs after this call has returned.
void AddMapScene(Engine& engine, const std::string& mapId, std::function<void(Engine&)> addController) {
    if (engine.SceneIndexOf(mapId) >= 0) return;
    engine.AddScene(SceneDefinition{mapId,
                                    [mapId, addController](Engine& built) {
                                        // The controller comes once the map's objects stand.
                                        if (BuildMapScene(built, mapId) && addController) addController(built);
                                    },
                                    1});
}

}  // namespace

std::span<const char* const> ZombieMapIds() { return kZombieMapIds; }

bool IsMapId(std::string_view mapId) {
    return BattleMaps::Find(mapId) ||
           std::find(kZombieMapIds.begin(), kZombieMapIds.end(), mapId) != kZombieMapIds.end();
}

bool BuildMapScene(Engine& engine, std::string_view mapId) {
    ObjectFileLoader* loader = ObjectFileLoader::Of(engine);
    if (!loader) {
        LogError("Map scene " + std::string(mapId) +
                 ": no object file loader on this engine; the scene is empty");
        return false;
    }
    const std::string path = "Maps/" + std::string(mapId);
    // The loader's error count runs on across loads, so the difference gives this map's share: 4
    // before and 6 after means 2 errors here.
    const int errorsBefore = loader->errorCount();
    const std::size_t roots = loader->LoadIntoScene(path).size();
    const int errors = loader->errorCount() - errorsBefore;
    if (roots == 0) {
        LogError("Map scene " + std::string(mapId) + " is empty: nothing loaded from " +
                 loader->DisplayName(path));
        return false;
    }
    Log("Map scene " + std::string(mapId) + ": " + std::to_string(roots) + " root objects from " +
        loader->DisplayName(path) + (errors ? " with " + std::to_string(errors) + " errors" : ""));
    return true;
}

void RegisterMapScenes(Engine& engine, ZombieMapSceneHook zombieMapHook) {
    for (const BattleMapInfo& map : BattleMaps::All()) {
        AddMapScene(engine, map.mapId, [](Engine& built) { AddGameController(built); });
    }
    // An empty hook is accepted, since the callback tests it before the call.
    for (const char* mapId : kZombieMapIds) AddMapScene(engine, mapId, zombieMapHook);
}

}  // namespace sf
