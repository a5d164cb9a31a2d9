/*
 * Moves a coin frame by frame through a steered phase, one switching frame and a straight homing
 * phase.
 */
#include "match/FlyingCoin.h"

#include <algorithm>

namespace sf {

namespace {

Vector2 Direction(Vector2 from, Vector2 to) {
    const Vector2 offset = to - from;
    const float length = offset.Magnitude();
    // Coinciding points give a zero vector instead of a division by zero.
    return length > 0 ? offset * (1 / length) : Vector2{};
}

}  // namespace

FlyingCoin::FlyingCoin(Vector2 start, Vector2 end, Vector2 startVelocity)
    : positionValue(start), end(end), velocity(startVelocity) {}

bool FlyingCoin::Step(float deltaTime) {
    if (isArrived || !(deltaTime >= 0)) return false;
    elapsed += deltaTime;
    if (!isHoming && (end - positionValue).Magnitude() > kNearDistance) {
        speed += deltaTime * 500;
        const Vector2 desired = Direction(positionValue, end) * speed;
        // The blend weight grows with elapsed time: 0.25 s in, a quarter of the gap to the desired
        // velocity closes in that frame.
        velocity = velocity + (desired - velocity) * std::clamp(elapsed / kSteeringSeconds, 0.0f, 1.0f);
        positionValue = positionValue + velocity * deltaTime;
        return false;
    }
    if (!isHoming) {
        speed += deltaTime * 500;
        velocity = Direction(positionValue, end) * speed;
        positionValue = positionValue + velocity * deltaTime;
        isHoming = true;
        stopPoint = positionValue;
        stopDistance = (end - stopPoint).Magnitude();
        return false;
    }
    speed += deltaTime * 1000;
    velocity = Direction(positionValue, end) * speed;
    positionValue = positionValue + velocity * deltaTime;
    // Distance is measured from the stop point, since a fast step can jump past the end without
    // ever landing on it.
    if ((positionValue - stopPoint).Magnitude() >= stopDistance) isArrived = true;
    return isArrived;
}

}  // namespace sf
