/*
 * Turns the engine's lights into plain values and then picks the few that one view is lit with.
 * CollectPointLights refills the caller's list from the scene; ChoosePointLights reads only that
 * list, so one collection can serve several views.
 */
#include "client/PointLights.h"

#include <algorithm>
#include <cmath>

#include "client/Matrix4.h"
#include "platform/engine/Engine.h"
#include "platform/graphics/Light.h"
#include "platform/graphics/MeshRenderer.h"

namespace sf {

namespace {

// Where a light shines from: the bulb (its first emissive renderer on the object or
// below it) when it has one, as a lamp post carries its light at its foot; else its object.
Vector3 SourceOf(const Light& light) {
    for (const MeshRenderer* renderer : light.gameObject().GetComponentsInChildren<MeshRenderer>()) {
        // The centre is in the renderer's own space, so its transform carries it into the world,
        // where the view test and the distances are worked out.
        if (renderer->enabled() && renderer->material.isEmissive)
            return renderer->transform().TransformPoint(renderer->center);
    }
    return light.transform().position();
}

}  // namespace

void CollectPointLights(const Engine& engine, std::vector<PointLight>& lights) {
    lights.clear();
    for (const Light* light : engine.FindObjectsOfType<Light>()) {
        // NaN fails every comparison, so the test for zero or less would let it through;
        // non-finite values are dropped first.
        if (!light->enabled() || !std::isfinite(light->intensity) || !std::isfinite(light->range)) continue;
        if (light->intensity <= 0 || light->range <= 0) continue;
        const Color& color = light->color;
        lights.push_back({SourceOf(*light), light->range,
                          {color.r * light->intensity, color.g * light->intensity, color.b * light->intensity, 1}});
    }
}

std::vector<PointLight> ChoosePointLights(const std::vector<PointLight>& lights, const ViewPlanes& view,
                                          Vector3 eye, int limit) {
    std::vector<std::pair<float, const PointLight*>> seen;
    for (const PointLight& light : lights) {
        // A cube of twice the range just encloses the light's sphere: range 5 gives a side of 10.
        // Its corners stick out, so a light just outside the view may still be kept.
        const float side = light.range * 2;
        if (!view.ContainsBox(Matrix4::TranslationRotationScale(light.position, Quaternion::Identity(),
                                                                {side, side, side})))
            continue;
        // Points into the caller's list, which stays unchanged until the chosen lights are copied
        // out below.
        seen.emplace_back((light.position - eye).Magnitude(), &light);
    }
    // A limit of -1 keeps none and 20 keeps 8. The end is also held to the number seen, so the
    // sort never runs past the list.
    const auto kept = static_cast<std::size_t>(std::clamp(limit, 0, kMaxPointLights));
    const auto end = seen.begin() + static_cast<std::ptrdiff_t>(std::min(kept, seen.size()));
    std::partial_sort(seen.begin(), end, seen.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<PointLight> chosen;
    for (auto at = seen.begin(); at != end; ++at) chosen.push_back(*at->second);
    return chosen;
}

}  // namespace sf
