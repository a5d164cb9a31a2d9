// The player's graphics choices as the renderer applies them: the quality level
// in the profile's codes (0 normal, 1 low, 2 high; any other code is kept, and
// drawn at the device's own resolution) and whether shadows are drawn. The hub
// writes it from the profile at start and whenever a setting changes; whoever
// draws registers one (Services) and reads it each frame. Main thread only.
#pragma once

#include <cstdint>

namespace sf {

class GraphicsSettings {
public:
    static constexpr std::int32_t kQualityNormal = 0;
    static constexpr std::int32_t kQualityLow = 1;
    static constexpr std::int32_t kQualityHigh = 2;

    std::int32_t quality() const { return qualityCode; }
    bool isShadowOn() const { return isShadowOnValue; }

    void SetQuality(std::int32_t code) { qualityCode = code; }
    void SetShadowOn(bool isOn) { isShadowOnValue = isOn; }

private:
    std::int32_t qualityCode = kQualityNormal;
    bool isShadowOnValue = true;
};

// Hands the profile's "setting_quality" and "setting_shadow" (1 is on) to the
// registered GraphicsSettings; without one (no window, a headless run) it does nothing.
void ApplyGraphicsSettings(std::int32_t settingQuality, std::int32_t settingShadow);

}  // namespace sf
