/*
 * Moves a sprite by blending its launch velocity into one aimed at the end point. StartMove resets
 * the flight, Advance computes one step without touching the scene, and Update copies the position
 * to the RectTransform and destroys the object on arrival.
 */
#include "effects/MoveCoin.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace sf {

void CoinSprite::StartMove(float start_x, float start_y, float end_x, float end_y, std::int32_t coinValue,
                           float velocityX, float velocityY, float timetoMove, std::uint32_t seed) {
    startPos_x = start_x;
    startPos_y = start_y;
    endPos_x = end_x;
    endPos_y = end_y;
    coin = coinValue;
    velocity_x = velocityX;
    velocity_y = velocityY;
    timeToMove = timetoMove;
    timeMove = 0;
    moveAhead = false;
    hasArrived = false;
    position = {start_x, start_y};
    // The same seed gives the same starting speed.
    std::mt19937 random(seed);
    speed = std::uniform_real_distribution<float>(200, 800)(random);
}

bool CoinSprite::Advance(float deltaTime) {
    if (hasArrived) return true;
    speed += kAcceleration * deltaTime;
    const Vector2 toEnd{endPos_x - position.x, endPos_y - position.y};
    const float distance = std::sqrt(toEnd.x * toEnd.x + toEnd.y * toEnd.y);
    // Exactly on the end point there is no direction to normalise, so the sprite goes up, which
    // lets the y test below succeed.
    const Vector2 direction = distance > 0 ? Vector2{toEnd.x / distance, toEnd.y / distance} : Vector2{0, 1};
    const Vector2 wanted{direction.x * speed, direction.y * speed};
    if (!moveAhead && distance > kHomingDistance) {
        // A travel time of zero or less counts as fully elapsed. At 0.25 s of 1 s, this step
        // closes a quarter of the remaining velocity gap.
        const float fraction = std::clamp(timeToMove > 0 ? timeMove / timeToMove : 1.0f, 0.0f, 1.0f);
        velocity_x += (wanted.x - velocity_x) * fraction;
        velocity_y += (wanted.y - velocity_y) * fraction;
    } else {
        // Homing stays on once begun, even if the distance grows past the limit again.
        moveAhead = true;
        velocity_x = wanted.x;
        velocity_y = wanted.y;
    }
    position.x += velocity_x * deltaTime;
    position.y += velocity_y * deltaTime;
    timeMove += deltaTime;
    if (position.y > endPos_y) {
        hasArrived = true;
        OnArrived();
        return true;
    }
    return false;
}

void CoinSprite::Update() {
    const bool arrived = Advance(engine().time().deltaTime);
    if (auto* rect = GetComponent<RectTransform>()) rect->SetAnchoredPosition(position);
    if (arrived) Destroy(gameObject());
}

void MoveCoin::OnArrived() {
    if (onArrived) onArrived(coin);
}

}  // namespace sf
