// The agent and resolution a navigation mesh is baked for (a map's
// NavMeshSurface fields), and the tiling the bake splits the map into.
#pragma once

#include <string>

namespace sf {

struct NavMeshBakeSettings {
    float agentRadius = 0.4f;
    float agentHeight = 1.8f;
    float agentClimb = 0.45f;
    float agentMaxSlope = 45;  // degrees
    float cellSize = 0.2f;
    float cellHeight = 0.1f;
    // Cells along a tile's side: 128 cells of 0.2 make 25.6 m tiles, a 300 m map 12 x 12 tiles.
    int tileCells = 128;

    // Empty when the bake can run with these; otherwise the reason, for the log.
    std::string Validate() const;
};

}  // namespace sf
