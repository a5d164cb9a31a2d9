// Physical probes of a loaded map: what lies under a point, whether the
// player's capsule fits at a point, and the surfaces stacked in a column
// (roofs, crates, the ground). Only world solids (layer 10) count.
#pragma once

#include <optional>
#include <vector>

#include "base/Math.h"
#include "platform/physics/PhysicsScene.h"

namespace sf::test {

// The world solid straight under a body standing at `feet`, no more than
// `within` below it (the ray starts a little above the feet, as the ground test does).
std::optional<SceneRaycastHit> GroundUnder(const PhysicsScene& physics, Vector3 feet, float within);

// True when an upright capsule of the given size, standing a hair above
// `feet`, touches no world solid.
bool CapsuleFits(PhysicsScene& physics, Vector3 feet, float radius, float height);

// The surfaces of world solids under (x, z), cast from `fromHeight` down: the
// top one first, the ground under every roof and crate last.
std::vector<Vector3> SurfacesUnder(const PhysicsScene& physics, float x, float z, float fromHeight);

}  // namespace sf::test
