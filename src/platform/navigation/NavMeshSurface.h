// The navigation settings of a map: the agent that walks it and the bake's
// resolution. A map scene holds one; on its Start (once the whole scene is
// built) the scene's walkable solids (static colliders on layer 10) are baked
// into the scene's navigation mesh, or read from the NavMeshCache registered in
// Services when one holds the same solids and settings. The mesh is registered as
// the Navigation service (Services::Get<Navigation>()) until the surface is
// destroyed with its scene. A bake that fails is a logged error and leaves no
// navigation (game code then finds no service and keeps its agents still).
#pragma once

#include <memory>

#include "platform/engine/Component.h"
#include "platform/navigation/NavMeshBakeSettings.h"

namespace sf {

class DetourNavigation;
class Navigation;

class NavMeshSurface : public Component {
public:
    NavMeshSurface();
    ~NavMeshSurface() override;

    float agentRadius = 0.4f;
    float agentHeight = 1.8f;
    float agentClimb = 0.45f;  // highest step walked up
    float agentMaxSlope = 45;  // degrees
    float cellSize = 0.2f;     // horizontal voxel size of the bake
    float cellHeight = 0.1f;   // vertical voxel size of the bake

    NavMeshBakeSettings bakeSettings() const;
    // The scene's navigation once baked or loaded, else null.
    Navigation* navigation() const;
    bool wasLoadedFromCache() const { return isFromCache; }

    void Start() override;
    void OnDestroy() override;

private:
    void Unregister();

    std::unique_ptr<DetourNavigation> mesh;
    bool isFromCache = false;
};

}  // namespace sf
