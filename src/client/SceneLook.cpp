/*
 * Cleans a SceneEnvironment's values so that drawing can use them unchecked. The engine overload
 * picks the first enabled environment and Daylight supplies a default one, and both go through the
 * same checks.
 */
#include "client/SceneLook.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/graphics/SceneEnvironment.h"

namespace sf {
namespace {

// The default sun: from above, a little from the front left.
constexpr Vector3 kDaylightSun{0.35f, -0.8f, 0.45f};

bool IsFinite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

SceneLook SceneLook::Of(const SceneEnvironment& environment) {
    SceneLook look;
    look.skyTop = environment.skyTop;
    look.skyHorizon = environment.skyHorizon;
    look.fogColor = environment.fogColor;
    look.sunColor = environment.sunColor;
    // Clamping does not get rid of NaN, so a non-finite ambient is replaced instead.
    look.ambient = std::isfinite(environment.ambient) ? std::clamp(environment.ambient, 0.0f, 1.0f) : 0.35f;
    const Vector3 sun = environment.sunDirection;
    // A zero or nearly zero vector has no usable direction to normalise, so the default sun stands
    // in for it.
    look.sunDirection =
        IsFinite(sun) && sun.SqrMagnitude() > 1e-8f ? sun.Normalized() : kDaylightSun.Normalized();
    // A fog that ends before it starts (or never) hides nothing.
    const float start = std::isfinite(environment.fogStart) ? std::max(environment.fogStart, 0.0f) : 0.0f;
    const bool hasFog = std::isfinite(environment.fogEnd) && environment.fogEnd > start;
    // Without fog both ends go far out but stay apart, so the start is still below the end. A
    // start of 50 with an end of 40 comes here.
    look.fogStart = hasFog ? start : 1e30f;
    look.fogEnd = hasFog ? environment.fogEnd : 2e30f;
    return look;
}

SceneLook SceneLook::Of(const Engine& engine) {
    for (const SceneEnvironment* environment : engine.FindObjectsOfType<SceneEnvironment>()) {
        if (environment->enabled()) return Of(*environment);
    }
    return Daylight();
}

SceneLook SceneLook::Daylight() { return Of(SceneEnvironment()); }

}  // namespace sf
