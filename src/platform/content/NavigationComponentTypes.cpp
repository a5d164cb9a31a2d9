// NavMeshSurface as object files set it: the walking agent and the bake's cells.
#include "platform/content/ComponentRegistry.h"
#include "platform/content/PlatformComponentTypes.h"
#include "platform/navigation/NavMeshSurface.h"

namespace sf {

void RegisterNavigationComponentTypes(ComponentRegistry& registry) {
    registry.Register<NavMeshSurface>("NavMeshSurface")
        .Float("agentRadius", &NavMeshSurface::agentRadius)
        .Float("agentHeight", &NavMeshSurface::agentHeight)
        .Float("agentClimb", &NavMeshSurface::agentClimb)
        .Float("agentMaxSlope", &NavMeshSurface::agentMaxSlope)
        .Float("cellSize", &NavMeshSurface::cellSize)
        .Float("cellHeight", &NavMeshSurface::cellHeight);
}

}  // namespace sf
