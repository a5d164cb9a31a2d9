// Puts a scene for every online map id into the engine's build list, so a map loads
// by its id. Until the match content comes, each is an empty scene with its id.
#pragma once

namespace sf {

class Engine;

// Adds the map scenes the build list does not have yet.
void RegisterMapScenes(Engine& engine);

}  // namespace sf
