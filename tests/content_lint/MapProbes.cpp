#include "MapProbes.h"

#include "platform/physics/CollisionShape.h"
#include "platform/physics/PhysicsLayers.h"

namespace sf::test {
namespace {

// Above the feet, so a point placed exactly on a surface still finds it.
constexpr float kRayLift = 0.1f;
// The capsule floats this far above the feet, clear of the surface it stands on.
constexpr float kFootClearance = 0.05f;

}  // namespace

std::optional<SceneRaycastHit> GroundUnder(const PhysicsScene& physics, Vector3 feet, float within) {
    return physics.Raycast(feet + Vector3{0, kRayLift, 0}, -Vector3::Up(), within + kRayLift,
                           kGroundLayerMask);
}

bool CapsuleFits(PhysicsScene& physics, Vector3 feet, float radius, float height) {
    physics.SyncTransforms();
    QueryFilter filter;
    filter.layerMask = kGroundLayerMask;
    const Vector3 center = feet + Vector3{0, kFootClearance + height / 2, 0};
    return physics.world()
        .OverlapShape(CollisionShape::Capsule(radius, height), center, Quaternion::Identity(), filter)
        .empty();
}

std::vector<Vector3> SurfacesUnder(const PhysicsScene& physics, float x, float z, float fromHeight) {
    std::vector<Vector3> surfaces;
    for (const SceneRaycastHit& hit :
         physics.RaycastAll({x, fromHeight, z}, -Vector3::Up(), 2 * fromHeight + 100, kGroundLayerMask)) {
        surfaces.push_back(hit.point);
    }
    return surfaces;
}

}  // namespace sf::test
