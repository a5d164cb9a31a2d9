/*
 * Pure arithmetic for the scope, with no state read or changed.
 */
#include "match/SniperScope.h"

#include <algorithm>

namespace sf {

float SniperScope::FieldOfView(std::int32_t sniperItemId, float accuracy) {
    if (sniperItemId <= 0) return kDefaultSniperFieldOfView;
    // Accuracy 600 gives 30 - 200 * 15 / 400 = 22.5.
    return std::clamp(30.0f - (accuracy - 400.0f) * 15.0f / 400.0f, 15.0f, 30.0f);
}

float SniperScope::Sensitivity(float renderHeight, float settingSensitivity, bool isZoomed) {
    // Guards the division below.
    if (renderHeight <= 0) return 0;
    // At height 1440 and setting 50 this is 0.5 unzoomed, and a third of that zoomed.
    return 720.0f / renderHeight * settingSensitivity / (isZoomed ? kZoomDivisor : kNormalDivisor);
}

float SniperScope::LookScale(float settingSensitivity, bool isZoomed) {
    return settingSensitivity / (isZoomed ? kZoomDivisor : kNormalDivisor);
}

}  // namespace sf
