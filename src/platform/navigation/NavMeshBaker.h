// Bakes world triangles into a tiled navigation mesh with Recast: each tile is
// voxelised on its own (with a border so neighbouring tiles meet), walkable
// spans are eroded by the agent radius, split into regions, traced into
// polygons with a height detail mesh, and written as a Detour tile. Tiles are
// baked on a few worker threads; the result does not depend on how many.
#pragma once

#include <optional>
#include <string>

#include "platform/navigation/NavMeshBakeSettings.h"
#include "platform/navigation/NavMeshData.h"
#include "platform/navigation/NavMeshGeometry.h"

namespace sf {

struct NavMeshBakeResult {
    std::optional<NavMeshData> mesh;  // nothing when the bake failed
    std::string error;                // why, for the log
};

// workers 0: one per core, at most four.
NavMeshBakeResult BakeNavMesh(const NavMeshGeometry& geometry, const NavMeshBakeSettings& settings,
                              int workers = 0);

}  // namespace sf
