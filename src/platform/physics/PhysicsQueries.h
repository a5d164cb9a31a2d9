// Results and filters of the world's queries: ray casts, shape casts (sweeps),
// overlaps and penetrations. Every query takes a layer mask and says whether
// triggers count; a query may skip one body (a controller skips its own capsule).
#pragma once

#include <cstdint>
#include <string>

#include "base/Math.h"
#include "platform/physics/BodyDescription.h"
#include "platform/physics/PhysicsLayers.h"

namespace sf {

enum class QueryTriggers { Ignore, Collide };

struct QueryFilter {
    LayerMask layerMask = kAllLayers;
    QueryTriggers triggers = QueryTriggers::Ignore;
    BodyId ignoredBody = BodyId::None;
};

// The collider a query or contact found.
struct ColliderRef {
    BodyId body = BodyId::None;
    std::uint64_t userHandle = 0;
    int layer = 0;
    std::string tag;
    bool isTrigger = false;
};

// A ray or shape-cast hit: where, the surface normal there, and how far along
// the cast (0 when a shape cast starts touching).
struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    ColliderRef collider;
};

// A shape overlapping a collider: moving the shape `depth` along `normal`
// separates them.
struct Penetration {
    Vector3 normal;
    float depth = 0;
    ColliderRef collider;
};

}  // namespace sf
