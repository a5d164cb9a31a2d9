// The kill coin that flies from the victim's head to the coin counter, in
// reference canvas units: it steers from its start velocity towards the end
// over its steering time while speeding up by 500 per second; within 100 of
// the end it heads straight in, speeding up by 1000 per second, and arrives
// once it has covered the distance it had left at that point. It reports its
// arrival exactly once.
#pragma once

#include "base/Math.h"

namespace sf {

class FlyingCoin {
public:
    static constexpr float kNearDistance = 100;
    static constexpr float kSteeringSeconds = 1;
    static constexpr float kStartSpeed = 1000;

    FlyingCoin(Vector2 start, Vector2 end, Vector2 startVelocity);

    // Moves one frame; true on the frame it arrives (never again after).
    bool Step(float deltaTime);

    Vector2 position() const { return positionValue; }
    bool HasArrived() const { return isArrived; }

private:
    Vector2 positionValue;
    Vector2 end;
    Vector2 velocity;
    float speed = kStartSpeed;
    float elapsed = 0;
    bool isHoming = false;
    bool isArrived = false;
    Vector2 stopPoint;
    float stopDistance = 0;
};

}  // namespace sf
