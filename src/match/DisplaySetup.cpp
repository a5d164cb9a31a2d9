#include "match/DisplaySetup.h"

#include <cmath>

namespace sf::DisplaySetup {

std::int32_t RoundHalfEven(double value) {
    // nearbyint follows the default rounding mode, which is to nearest, ties to even.
    return static_cast<std::int32_t>(std::nearbyint(value));
}

Resolution ChooseResolution(std::int32_t quality, std::int32_t defaultWidth, std::int32_t defaultHeight) {
    const Resolution own{defaultWidth, defaultHeight};
    if (defaultWidth <= 0 || defaultHeight <= 0) return own;
    // W * h / H is r * h with one rounding, so exact halves stay exact.
    const auto lines = [&](std::int32_t height) {
        return Resolution{RoundHalfEven(static_cast<double>(defaultWidth) * height / defaultHeight), height};
    };
    switch (quality) {
        case 2: return defaultHeight <= 1100 ? own : lines(1080);
        case 1: return lines(540);
        case 0: return defaultHeight <= 720 ? own : lines(720);
        default: return own;
    }
}

bool ScalesByHeight(float screenWidth, float screenHeight) {
    return screenHeight > 0 && screenWidth / screenHeight > 1.8f;
}

float ReferenceScale(float screenWidth, float screenHeight) {
    if (ScalesByHeight(screenWidth, screenHeight)) return 750.0f / screenHeight;
    return screenWidth > 0 ? 1334.0f / screenWidth : 1.0f;
}

}  // namespace sf::DisplaySetup
