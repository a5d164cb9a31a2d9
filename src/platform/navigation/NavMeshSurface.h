// The navigation settings of a map: the agent that walks it and the bake's
// resolution. A map scene holds one; when the scene loads, its walkable solids
// (static colliders on layer 10) are baked into the scene's navigation mesh.
#pragma once

#include "platform/engine/Component.h"

namespace sf {

class NavMeshSurface : public Component {
public:
    float agentRadius = 0.4f;
    float agentHeight = 1.8f;
    float agentClimb = 0.45f;     // highest step walked up
    float agentMaxSlope = 45;     // degrees
    float cellSize = 0.2f;        // horizontal voxel size of the bake
    float cellHeight = 0.1f;      // vertical voxel size of the bake
};

}  // namespace sf
