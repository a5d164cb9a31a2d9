// Which layers collide with which: a symmetric 32 x 32 table, all pairs on by
// default. Queries ignore it (they carry their own masks); bodies obey it.
#pragma once

#include <array>

#include "platform/physics/PhysicsLayers.h"

namespace sf {

class CollisionMatrix {
public:
    CollisionMatrix();

    // Returns false (and logs) for a layer outside 0-31.
    bool SetLayersCollide(int first, int second, bool doCollide);
    bool DoLayersCollide(int first, int second) const;
    // The layers that `layer` collides with, as a mask.
    LayerMask CollidingLayers(int layer) const;

private:
    std::array<LayerMask, kLayerCount> rows;
};

}  // namespace sf
