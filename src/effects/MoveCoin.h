// The coin sprites that fly across a canvas: MoveCoin carries a coin gain to its
// counter and reports its value on arrival; MoveCoinEff (the match screens' coin
// effects) and MoveFs (coins flying up off the screen) move the same way and add
// nothing. Each frame a sprite speeds up by 300 units a second and steers from
// its start velocity toward its end point over its travel time; within 100
// units it heads straight in; it lands when its y passes the end's, and is then
// destroyed. Positions are canvas units, y up.
#pragma once

#include <cstdint>
#include <functional>

#include "base/Math.h"
#include "platform/engine/Component.h"

namespace sf {

class CoinSprite : public Component {
public:
    static constexpr float kHomingDistance = 100;
    static constexpr float kAcceleration = 300;

    // Places the sprite at the start with a speed drawn from 200..800 by `seed`.
    void StartMove(float start_x, float start_y, float end_x, float end_y, std::int32_t coinValue,
                   float velocity_x, float velocity_y, float timetoMove, std::uint32_t seed);
    // One frame of motion; true once the sprite has arrived (its arrival runs once).
    bool Advance(float deltaTime);
    void Update() override;

    float startPos_x = 0, startPos_y = 0, endPos_x = 0, endPos_y = 0;
    float velocity_x = 0, velocity_y = 0;
    float speed = 1000;
    float timeToMove = 1;
    float timeMove = 0;
    bool moveAhead = false;
    std::int32_t coin = 1;  // the value MoveCoin reports on arrival
    Vector2 position;

protected:
    virtual void OnArrived() {}

private:
    bool hasArrived = false;
};

class MoveCoin : public CoinSprite {
public:
    std::function<void(std::int32_t coin)> onArrived;

protected:
    void OnArrived() override;
};

class MoveCoinEff : public CoinSprite {};

class MoveFs : public CoinSprite {};

}  // namespace sf
