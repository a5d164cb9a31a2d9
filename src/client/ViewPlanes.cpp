#include "client/ViewPlanes.h"

#include <cmath>

namespace sf {

ViewPlanes ViewPlanes::Of(const Matrix4& m) {
    // A point is inside when row3 . p is at least |rowN . p| for rows 0 to 2.
    const auto row = [&m](int r) {
        return std::array<float, 4>{m.at(r, 0), m.at(r, 1), m.at(r, 2), m.at(r, 3)};
    };
    const std::array<float, 4> w = row(3);
    ViewPlanes result;
    std::size_t next = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const std::array<float, 4> a = row(axis);
        for (const float sign : {1.0f, -1.0f}) {
            result.planes[next++] = {{w[0] + sign * a[0], w[1] + sign * a[1], w[2] + sign * a[2]},
                                     w[3] + sign * a[3]};
        }
    }
    return result;
}

bool ViewPlanes::ContainsBox(const Matrix4& box) const {
    const Vector3 center{box.at(0, 3), box.at(1, 3), box.at(2, 3)};
    const Vector3 axes[3] = {{box.at(0, 0), box.at(1, 0), box.at(2, 0)},
                             {box.at(0, 1), box.at(1, 1), box.at(2, 1)},
                             {box.at(0, 2), box.at(1, 2), box.at(2, 2)}};
    for (const ViewPlane& plane : planes) {
        // How far the box reaches toward the plane's normal from its centre.
        const float reach =
            0.5f * (std::abs(Dot(plane.normal, axes[0])) + std::abs(Dot(plane.normal, axes[1])) +
                    std::abs(Dot(plane.normal, axes[2])));
        if (Dot(plane.normal, center) + plane.offset < -reach) return false;
    }
    return true;
}

}  // namespace sf
