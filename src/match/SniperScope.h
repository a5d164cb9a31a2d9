// The sniper scope's numbers: the field of view a sniper rifle's accuracy
// gives (30 at accuracy 400 down to 15 at 800 and above), the look
// sensitivity with the scope up or down, and the scope's open/closed toggle.
#pragma once

#include <cstdint>

namespace sf {

class SniperScope {
public:
    static constexpr float kNormalFieldOfView = 60;
    static constexpr float kDefaultSniperFieldOfView = 30;
    static constexpr float kNormalDivisor = 50;
    static constexpr float kZoomDivisor = 150;

    // 30 without a sniper rifle (item id <= 0), else clamp(30 - (accuracy - 400) * 15 / 400, 15, 30).
    static float FieldOfView(std::int32_t sniperItemId, float accuracy);
    // 720 / render height * setting / divisor; 0 for a render height of 0 or less.
    static float Sensitivity(float renderHeight, float settingSensitivity, bool isZoomed);
    // The same without the screen: setting / divisor, 1 at the default setting unzoomed.
    static float LookScale(float settingSensitivity, bool isZoomed);

    void SetSniperFieldOfView(float fieldOfView) { sniperFieldOfView = fieldOfView; }
    // The scope button: opens a closed scope, closes an open one.
    void Toggle() { isZoomed = !isZoomed; }
    // Another weapon in hand or a replay.
    void Close() { isZoomed = false; }
    bool IsZoomed() const { return isZoomed; }
    float CameraFieldOfView() const { return isZoomed ? sniperFieldOfView : kNormalFieldOfView; }

private:
    float sniperFieldOfView = kDefaultSniperFieldOfView;
    bool isZoomed = false;
};

}  // namespace sf
