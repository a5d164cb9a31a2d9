// The six planes bounding what a view-projection matrix shows (a camera's
// frustum or the sun's shadow box), for culling on the CPU. A box given as the
// matrix that maps the unit cube [-0.5, 0.5]^3 into the world (any rotation,
// scale or shear) is tested exactly against each plane.
#pragma once

#include <array>

#include "client/Matrix4.h"

namespace sf {

struct ViewPlane {
    Vector3 normal;  // not normalised; points into the view
    float offset = 0;
};

class ViewPlanes {
public:
    // The planes of OpenGL's clip volume (-w <= x, y, z <= w) pulled back to the world.
    static ViewPlanes Of(const Matrix4& viewProjection);

    // False only when the box lies wholly outside one plane (a box near a
    // corner of the view may pass without being seen, never the other way).
    bool ContainsBox(const Matrix4& unitBox) const;

private:
    std::array<ViewPlane, 6> planes;
};

}  // namespace sf
