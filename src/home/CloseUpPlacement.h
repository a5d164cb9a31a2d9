// Where a close-up model goes so it shows inside a widget: the point on the camera's
// axis-aligned plane at `distance` that projects onto the widget's centre, in the
// camera's own frame (x right, y up, z ahead). Works for any screen shape, since a
// canvas keeps the screen's proportions; an empty canvas or widget gives nothing.
#pragma once

#include <optional>

#include "base/Math.h"
#include "platform/ui/RectTransform.h"

namespace sf {

// `canvasSize` in canvas units, `window` in the same units (origin bottom left),
// `fieldOfView` the camera's vertical one in degrees.
std::optional<Vector3> CloseUpPosition(const UiRect& window, Vector2 canvasSize, float fieldOfView,
                                       float distance);

}  // namespace sf
