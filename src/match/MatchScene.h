// How a loaded map scene gets its match controller: the map-loading code calls
// AddGameController once the map's objects exist (spawn groups, pickup points,
// HUD if any). It adds the "GameController" object with the controller, takes
// the scene camera (the object tagged "MainCamera") and its parking pose, and
// returns the controller, which starts on the next frame.
#pragma once

namespace sf {

class Engine;
class GameController;

GameController* AddGameController(Engine& engine);

}  // namespace sf
