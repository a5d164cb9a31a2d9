#include "home/CoinFlight.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace sf {

CoinSplit SplitCoins(std::int32_t coinNumber) {
    if (coinNumber <= 0) return {};
    if (coinNumber <= 50) return {coinNumber, 1};
    if (coinNumber <= 200) return {coinNumber / 2, 2};
    if (coinNumber <= 1000) return {coinNumber / 10, 10};
    return {coinNumber / 40, 40};
}

CoinFlightGeometry CoinFlightPoints(Vector2 screen, int target) {
    const float ratio = screen.y > 0 ? screen.x / screen.y : 1.0f;
    const float k = ratio > 1.8f ? 750.0f / std::max(screen.y, 1.0f) : 1334.0f / std::max(screen.x, 1.0f);
    CoinFlightGeometry points;
    points.start = {screen.x * k / 2, screen.y * k / 2};
    float endX = screen.x * k - (target == 3 ? 210.0f : 250.0f);
    if (ratio > 1.9f) endX -= 50;
    points.end = {endX, screen.y * k - (target == 3 ? 50.0f : 47.0f)};
    return points;
}

void MoveCoin::StartMove(float start_x, float start_y, float end_x, float end_y, std::int32_t coinValue,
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
    position = {start_x, start_y};
    std::mt19937 random(seed);
    speed = std::uniform_real_distribution<float>(200, 800)(random);
}

bool MoveCoin::Advance(float deltaTime) {
    if (hasArrived) return true;
    speed += 300 * deltaTime;
    const Vector2 toEnd{endPos_x - position.x, endPos_y - position.y};
    const float distance = std::sqrt(toEnd.x * toEnd.x + toEnd.y * toEnd.y);
    const Vector2 direction = distance > 0 ? Vector2{toEnd.x / distance, toEnd.y / distance} : Vector2{0, 1};
    const Vector2 wanted{direction.x * speed, direction.y * speed};
    if (!moveAhead && distance > kHomingDistance) {
        const float fraction = std::clamp(timeToMove > 0 ? timeMove / timeToMove : 1.0f, 0.0f, 1.0f);
        velocity_x += (wanted.x - velocity_x) * fraction;
        velocity_y += (wanted.y - velocity_y) * fraction;
    } else {
        moveAhead = true;
        velocity_x = wanted.x;
        velocity_y = wanted.y;
    }
    position.x += velocity_x * deltaTime;
    position.y += velocity_y * deltaTime;
    timeMove += deltaTime;
    if (position.y > endPos_y) {
        hasArrived = true;
        if (onArrived) onArrived(coin);
        return true;
    }
    return false;
}

void MoveCoin::Update() {
    const bool arrived = Advance(engine().time().deltaTime);
    if (auto* rect = GetComponent<RectTransform>()) rect->SetAnchoredPosition(position);
    if (arrived) Destroy(gameObject());
}

}  // namespace sf
