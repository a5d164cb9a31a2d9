// The local first-person player of `squadfall --map`: the offline body, driven
// by the registered PlayerInput (the window's keyboard and mouse), standing at
// the map's start point (the first child of "ListSpawPos1", else
// "PlayerStartPos", else the origin) and seeing through the map's "sceneCamera"
// (a camera of its own when the map has none). No match runs around it.
#pragma once

namespace sf {

class Engine;
class FPSPlayerOfflineController;

FPSPlayerOfflineController* SpawnMapWalker(Engine& engine);

}  // namespace sf
