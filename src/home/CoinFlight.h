// The flying coins of the home: how a coin gain is split into sprites, where the
// sprites start and land on the canvas, and the sprite that flies to its counter
// (MoveCoin), adding its value there on arrival. Canvas units are those of a
// 1334-wide (or 750-high on wide screens) canvas, y up.
#pragma once

#include <cstdint>
#include <functional>
#include <random>

#include "platform/core/Math.h"
#include "platform/engine/Component.h"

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

// One sprite. Each frame it steers towards its end point and lands when its y
// passes the end's; then `onArrived(coin)` runs (MoveCoin) and the sprite is destroyed.
class MoveCoin : public Component {
public:
    static constexpr float kHomingDistance = 100;

    void StartMove(float start_x, float start_y, float end_x, float end_y, std::int32_t coinValue,
                   float velocity_x, float velocity_y, float timetoMove, std::uint32_t seed);
    // One frame of motion; true once the sprite has arrived.
    bool Advance(float deltaTime);
    void Update() override;

    float startPos_x = 0, startPos_y = 0, endPos_x = 0, endPos_y = 0;
    float velocity_x = 0, velocity_y = 0;
    float speed = 1000;
    float timeToMove = 1;
    float timeMove = 0;
    bool moveAhead = false;
    std::int32_t coin = 1;
    Vector2 position;
    std::function<void(std::int32_t coin)> onArrived;

private:
    bool hasArrived = false;
};

}  // namespace sf
