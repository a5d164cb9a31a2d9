// Turns a body along a path of corner points; its forward motion comes from
// elsewhere (a zombie's walk clip). Every 0.1 s it decides whether the corner
// ahead has been reached or passed and aims at the next one; each frame it turns
// the body's yaw toward that aim. Idle (no aim) until given a path of at least
// two corners, and again after the last corner.
#pragma once

#include <cstdint>
#include <vector>

#include "base/Math.h"
#include "platform/engine/Component.h"

namespace sf {

class SteerPathFollowCompac : public Component {
public:
    static constexpr float kUpdateSeconds = 0.1f;
    static constexpr float kTurnRate = 4.0f;       // slerp factor per second
    static constexpr float kReachDistance = 0.5f;  // a corner this near counts as reached

    Vector3 SteerForce;

    const std::vector<Vector3>& Path() const { return path; }
    // A path of two or more corners starts at corner 1 (corner 0 is where the body
    // stands); a shorter one leaves nothing to aim at.
    void SetPath(std::vector<Vector3> corners);
    std::int32_t CurrentPoint() const { return currentPoint; }
    bool FinishPath() const { return finishPath; }

    // One steering decision now (the frame loop calls it every 0.1 s).
    void ComputeSteerForce();

    void Start() override;
    void Update() override;

private:
    std::vector<Vector3> path;
    std::int32_t currentPoint = -1;
    Vector3 prePos;
    bool finishPath = false;
    float timeToUpdate = 0;
};

}  // namespace sf
