/*
 * Scales the widget centre's offset from the canvas centre by the half extents of the camera's
 * view at the given distance.
 */
#include "home/CloseUpPlacement.h"

#include <cmath>

namespace sf {

std::optional<Vector3> CloseUpPosition(const UiRect& window, Vector2 canvasSize, float fieldOfView,
                                       float distance) {
    if (canvasSize.x <= 0 || canvasSize.y <= 0 || window.size().x <= 0 || window.size().y <= 0)
        return std::nullopt;
    const float halfHeight = distance * std::tan(fieldOfView * 0.5f * kDegreesToRadians);
    const float halfWidth = halfHeight * canvasSize.x / canvasSize.y;
    const Vector2 centre = window.center();
    // A centre at three quarters of the canvas width gives 0.75 * 2 - 1 = 0.5 of the half width.
    return Vector3{(centre.x / canvasSize.x * 2 - 1) * halfWidth, (centre.y / canvasSize.y * 2 - 1) * halfHeight,
                   distance};
}

}  // namespace sf
