/*
 * Splits a coin gain into few sprites and converts screen pixels into canvas points for their
 * flight.
 */
#include "home/CoinFlight.h"

#include <algorithm>
#include <cmath>


namespace sf {

CoinSplit SplitCoins(std::int32_t coinNumber) {
    if (coinNumber <= 0) return {};
    if (coinNumber <= 50) return {coinNumber, 1};
    if (coinNumber <= 200) return {coinNumber / 2, 2};
    if (coinNumber <= 1000) return {coinNumber / 10, 10};
    // For 1005 this gives 25 sprites of 40, with 5 coins left out.
    return {coinNumber / 40, 40};
}

CoinFlightGeometry CoinFlightPoints(Vector2 screen, int target) {
    const float ratio = screen.y > 0 ? screen.x / screen.y : 1.0f;
    // A 2000 by 1000 screen has ratio 2, so k is 0.75 and the canvas is 1500 wide; target 2 then
    // ends at x 1500 - 250 - 50 = 1200.
    const float k = ratio > 1.8f ? 750.0f / std::max(screen.y, 1.0f) : 1334.0f / std::max(screen.x, 1.0f);
    CoinFlightGeometry points;
    points.start = {screen.x * k / 2, screen.y * k / 2};
    float endX = screen.x * k - (target == 3 ? 210.0f : 250.0f);
    if (ratio > 1.9f) endX -= 50;
    points.end = {endX, screen.y * k - (target == 3 ? 50.0f : 47.0f)};
    return points;
}

}  // namespace sf
