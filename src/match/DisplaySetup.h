// The match display set-up: the render resolution a quality setting picks for
// the device's own screen size, rounded halves to even, and the reference
// scale that HUD effects use to turn screen pixels into canvas units.
#pragma once

#include <cstdint>

namespace sf::DisplaySetup {

struct Resolution {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool operator==(const Resolution&) const = default;
};

// Nearest integer, halves to the even neighbour.
std::int32_t RoundHalfEven(double value);

// Quality 2 keeps screens up to 1100 high, else 1080 lines; 1 is 540 lines;
// 0 keeps screens up to 720 high, else 720 lines; any other value keeps the screen.
Resolution ChooseResolution(std::int32_t quality, std::int32_t defaultWidth, std::int32_t defaultHeight);

// 1334 / width, or 750 / height on screens wider than 1.8:1 (those scale by height).
float ReferenceScale(float screenWidth, float screenHeight);
bool ScalesByHeight(float screenWidth, float screenHeight);

}  // namespace sf::DisplaySetup
