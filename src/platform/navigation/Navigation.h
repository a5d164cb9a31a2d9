// Navigation queries over the walkable surface of the current scene: paths,
// the nearest walkable point, and straight walks along the surface. Game code
// reaches the scene's navigation through Services::Get<Navigation>() (the scene's
// NavMeshSurface registers its baked mesh while it lives; tests of game code
// register an InProcessNavigation). Points are world positions at an agent's
// feet; a point counts as on the surface when it lies within a small box around
// the surface (about an agent's height up and down, a metre or two across).
#pragma once

#include <optional>

#include "base/Math.h"
#include "platform/navigation/NavMeshPath.h"

namespace sf {

// Where a walk along the surface stopped (Raycast), or the point found near a
// position (SamplePosition).
struct NavMeshHit {
    Vector3 position;
    float distance = 0;  // from the query's start
    bool hit = false;    // Raycast: a boundary stopped the walk before the target
};

class Navigation {
public:
    virtual ~Navigation() = default;

    // Computes the path from source to target and writes it into `path`. True when
    // a path was found: complete, or partial up to the reachable point nearest the
    // target. False (status invalid, no corners) when either end is off the surface.
    virtual bool CalculatePath(Vector3 source, Vector3 target, NavMeshPath& path) = 0;

    // The surface point nearest to `position` within `maxDistance`, or nothing. A
    // mesh may cap the search distance (the Detour mesh at 128 tiles, over 3 km).
    virtual std::optional<NavMeshHit> SamplePosition(Vector3 position, float maxDistance) = 0;

    // Walks straight from source (snapped to the surface) toward target along the
    // surface. hit is true, with the stop point, when an edge of the surface is met
    // first; false with the target's point otherwise. Nothing when source is off it.
    virtual std::optional<NavMeshHit> Raycast(Vector3 source, Vector3 target) = 0;
};

}  // namespace sf
