/*
 * Gives a scene its navigation at Start: solids are collected, a mesh is loaded or baked, and the
 * Detour object built from it is published as the Navigation service. A failure at either stage is
 * logged and returns before anything is registered. The surface owns the object while Services
 * gets a bare pointer, so Unregister must withdraw that pointer before the object is freed.
 */
#include "platform/navigation/NavMeshSurface.h"

#include <cstdio>

#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Services.h"
#include "platform/navigation/DetourNavigation.h"
#include "platform/navigation/NavMeshCache.h"
#include "platform/navigation/NavMeshGeometry.h"

namespace sf {
namespace {

std::string Milliseconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", value);
    return text;
}

}  // namespace

NavMeshSurface::NavMeshSurface() = default;
// Members are destroyed after this body, so the mesh still exists while it is unregistered.
// Defining it here also matters because the header only forward-declares DetourNavigation, which
// unique_ptr must see whole to delete.
NavMeshSurface::~NavMeshSurface() { Unregister(); }

// Fields not copied here, such as tileCells, keep their defaults.
NavMeshBakeSettings NavMeshSurface::bakeSettings() const {
    NavMeshBakeSettings settings;
    settings.agentRadius = agentRadius;
    settings.agentHeight = agentHeight;
    settings.agentClimb = agentClimb;
    settings.agentMaxSlope = agentMaxSlope;
    settings.cellSize = cellSize;
    settings.cellHeight = cellHeight;
    return settings;
}

Navigation* NavMeshSurface::navigation() const { return mesh.get(); }

void NavMeshSurface::Start() {
    const std::string scene = engine().activeSceneName();
    const NavMeshGeometry geometry = CollectWalkableSolids(engine());
    NavMeshCache* cache = Services::Has<NavMeshCache>() ? Services::Get<NavMeshCache>() : nullptr;
    NavMeshLoad load =
        cache ? cache->LoadOrBake(geometry, bakeSettings()) : BakeTimed(geometry, bakeSettings());
    if (!load.mesh) {
        LogError("Navigation mesh of scene '" + scene + "' not baked: " + load.error);
        return;
    }
    std::string error;
    mesh = DetourNavigation::Create(*load.mesh, &error);
    if (!mesh) {
        LogError("Navigation mesh of scene '" + scene + "' not built: " + error);
        return;
    }
    isFromCache = !load.wasBaked;
    Log(std::string("Navigation mesh of scene '") + scene + "' " +
        (isFromCache ? "loaded from the cache" : "baked") + " in " + Milliseconds(load.milliseconds) + " (" +
        std::to_string(geometry.triangleCount()) + " triangles, " + std::to_string(mesh->tileCount()) +
        " tiles, " + std::to_string(mesh->polygonCount()) + " polygons)");
    // Comes last, so the service never points at a mesh that failed to build.
    Services::Set<Navigation>(mesh.get());
}

void NavMeshSurface::OnDestroy() { Unregister(); }

// May run twice, from OnDestroy and then the destructor; the second call finds no registration of
// its own. The mesh itself is kept until the surface is freed.
void NavMeshSurface::Unregister() {
    // Only our own registration is taken back; another scene's stays.
    if (mesh && Services::Has<Navigation>() && Services::Get<Navigation>() == mesh.get())
        Services::Set<Navigation>(nullptr);
}

}  // namespace sf
