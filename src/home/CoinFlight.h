// The flying coins of the home: how a coin gain is split into sprites and where
// the sprites start and land on the canvas (the sprites are effects/MoveCoin).
// Canvas units are those of a 1334-wide (or 750-high on wide screens) canvas, y up.
#pragma once

#include <cstdint>

#include "base/Math.h"

namespace sf {

// A gain of `coinNumber` as `count` sprites worth `value` each (the remainder is not flown).
struct CoinSplit {
    std::int32_t count = 0;
    std::int32_t value = 0;
};
CoinSplit SplitCoins(std::int32_t coinNumber);

// Flight target 2 is the top bar counter, 3 the coin page counter.
struct CoinFlightGeometry {
    Vector2 start;  // the screen centre
    Vector2 end;    // the counter
};
CoinFlightGeometry CoinFlightPoints(Vector2 screenPixels, int target);

}  // namespace sf
