// Navigation over a baked tiled mesh with Detour: A* over the polygons, the
// string-pulled corner path, nearest-point and along-the-surface ray queries.
// Built only from tiles that pass DetourTileCheck, so a mesh read from a file
// can never lead Detour outside its arrays. Not thread-safe (one query object
// and its node pool); everything runs on the main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/navigation/NavMeshData.h"
#include "platform/navigation/Navigation.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace sf {

class DetourNavigation : public Navigation {
public:
    // Null, with the reason in `error`, when the mesh cannot be built.
    static std::unique_ptr<DetourNavigation> Create(const NavMeshData& mesh, std::string* error = nullptr);
    ~DetourNavigation() override;

    bool CalculatePath(Vector3 source, Vector3 target, NavMeshPath& path) override;
    std::optional<NavMeshHit> SamplePosition(Vector3 position, float maxDistance) override;
    std::optional<NavMeshHit> Raycast(Vector3 source, Vector3 target) override;

    int tileCount() const;
    int polygonCount() const;

private:
    DetourNavigation();

    struct Parts;
    std::unique_ptr<Parts> parts;
};

}  // namespace sf
