#include "match/MapScenes.h"

#include "match/BattleMaps.h"
#include "platform/engine/Engine.h"

namespace sf {

void RegisterMapScenes(Engine& engine) {
    for (const BattleMapInfo& map : BattleMaps::All()) {
        if (engine.SceneIndexOf(map.mapId) >= 0) continue;
        engine.AddScene(SceneDefinition{map.mapId, [](Engine&) {}, 1});
    }
}

}  // namespace sf
