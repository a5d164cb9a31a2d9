// The point lights (Light components) that light the scene's surfaces in a frame:
// every active, enabled light with a positive intensity and range is collected
// (shining from its bulb, the first emissive renderer on its object or below, if any),
// and of those whose reach touches the view the few nearest the eye are kept, as
// many as the quality allows; the shader adds each one's colour times intensity,
// falling smoothly to nothing at its range.
#pragma once

#include <vector>

#include "client/ViewPlanes.h"
#include "base/Math.h"
#include "platform/ui/Color.h"

namespace sf {

class Engine;

struct PointLight {
    Vector3 position;
    float range = 0;
    Color color;  // times the intensity
};

// The most lights one frame lights surfaces with (the shader's arrays).
inline constexpr int kMaxPointLights = 8;

void CollectPointLights(const Engine& engine, std::vector<PointLight>& lights);

// The lights reaching into the view, nearest the eye first, at most `limit` (clamped to kMaxPointLights).
std::vector<PointLight> ChoosePointLights(const std::vector<PointLight>& lights, const ViewPlanes& view,
                                          Vector3 eye, int limit);

}  // namespace sf
