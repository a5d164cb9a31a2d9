/*
 * Drives a light's intensity from noise: Start picks a fixed row for this object, and Update moves
 * along that row with time.
 */
#include "effects/Lightflicker.h"

#include <algorithm>
#include <random>

#include "effects/PerlinNoise.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/graphics/Light.h"

namespace sf {

void Lightflicker::Start() {
    // One generator serves every flicker and is seeded once, so successive lamps draw successive
    // values.
    static std::mt19937 generator{std::random_device{}()};
    randomintensity = std::uniform_real_distribution<float>(0, 6)(generator);
}

Light* Lightflicker::FindLight() const {
    if (Light* own = GetComponent<Light>()) return own;
    const GameObject* other = mylight.Get();
    return other ? other->GetComponent<Light>() : nullptr;
}

void Lightflicker::Update() {
    Light* light = FindLight();
    if (!light) {
        if (!hasReportedMissingLight) Log("Lightflicker on " + gameObject().name() + " has no light");
        hasReportedMissingLight = true;
        return;
    }
    // Re-arms the log line, so losing the light again is reported again.
    hasReportedMissingLight = false;
    const float noise =
        std::clamp(PerlinNoise(randomintensity, static_cast<float>(engine().time().time)), 0.0f, 1.0f);
    // With the default limits, noise of 0.25 gives 0.5 + 0.25 * 2 = 1.
    light->intensity = minFlickerIntensity + noise * (maxFlickerIntensity - minFlickerIntensity);
}

}  // namespace sf
