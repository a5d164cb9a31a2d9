// A harmless chicken wandering on an offline map: every 5 to 9.9 s it idles,
// eats or walks at 0.25 units per second between six points on a circle of
// radius `Radius` around where it started (after a walk it always eats). Shots
// and blasts destroy it elsewhere (it is tagged "Chicken").
#pragma once

#include <array>
#include <cstdint>

#include "base/Math.h"
#include "platform/engine/Component.h"

namespace sf {

class Animation;

class ChickenController : public Component {
public:
    static constexpr float kReachSqrDistance = 0.1f;

    Animation* ani = nullptr;
    float timeToNextState = 0;
    std::int32_t state = 0;
    std::array<Vector3, 6> ListPosToRun{};
    std::int32_t currPosIndex = 0;
    Vector3 targetPos;
    float speed = 0.25f;
    Vector3 velocity;
    bool isWalking = false;
    float Radius = 1;

    void Start() override;
    void Update() override;

private:
    void ChooseNextState();
    void PickTarget();
    void FaceTarget();
    static float NextStateTime();
};

}  // namespace sf
