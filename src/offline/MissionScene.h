// How a loaded zombie map scene gets its offline controller: the run hands
// AddGameOfflineController to the map scenes, which call it once the map's
// objects exist. The controller reads the mission of GameMaster.CurrMissionid
// when it starts.
#pragma once

namespace sf {

class Engine;
class GameOfflineController;

GameOfflineController* AddGameOfflineController(Engine& engine);

}  // namespace sf
