/*
 * Turns a body along a list of corners; it sets the rotation and the steering direction but does
 * not move the body. SetPath picks the first target, ComputeSteerForce renews the direction at
 * intervals, and Update turns towards it every frame. A currentPoint of -1 means there is no
 * target.
 */
#include "offline/SteerPathFollowCompac.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/Transform.h"

namespace sf {
namespace {

// Distances are measured on the ground plane: corners lie on the navigation
// surface, which may sit a little above or below the body's feet.
Vector3 Flat(Vector3 v) { return {v.x, 0, v.z}; }

}  // namespace

void SteerPathFollowCompac::SetPath(std::vector<Vector3> corners) {
    path = std::move(corners);
    if (path.empty()) return;
    prePos = transform().position();
    // A single corner counts as already reached.
    if (path.size() < 2) {
        currentPoint = -1;
        finishPath = true;
        SteerForce = Vector3::Zero();
        return;
    }
    finishPath = false;
    // Corner 0 is skipped as a target. SteerForce keeps its old value until the next
    // ComputeSteerForce.
    currentPoint = 1;
}

void SteerPathFollowCompac::Start() { timeToUpdate = kUpdateSeconds; }

void SteerPathFollowCompac::Update() {
    const float deltaTime = engine().time().deltaTime;
    timeToUpdate -= deltaTime;
    if (timeToUpdate < 0) {
        timeToUpdate = kUpdateSeconds;
        ComputeSteerForce();
    }
    if (path.empty() || SteerForce.SqrMagnitude() < 1e-10f) return;
    const Vector3 aim = Flat(SteerForce);
    if (aim.SqrMagnitude() < 1e-10f) return;
    Transform& body = transform();
    const Quaternion target = Quaternion::LookRotation(aim);
    // The share is capped at 1, so a long frame ends on the target rotation instead of turning
    // beyond it.
    body.SetRotation(Slerp(body.rotation(), target, std::min(1.0f, kTurnRate * deltaTime)));
}

void SteerPathFollowCompac::ComputeSteerForce() {
    if (currentPoint < 0 || currentPoint >= static_cast<std::int32_t>(path.size())) {
        currentPoint = -1;
        SteerForce = Vector3::Zero();
        return;
    }
    const Vector3 pos = Flat(transform().position());
    const Vector3 corner = Flat(path[static_cast<std::size_t>(currentPoint)]);
    const Vector3 pre = Flat(prePos);
    const Vector3 fromCorner = pos - corner;
    const Vector3 leg = corner - pre;
    const float fromCornerLength = fromCorner.Magnitude();
    const float legLength = leg.Magnitude();
    // prePos is the position at the previous computation. With that at x = 9, the corner at 10 and
    // the body now at 10.2, it moved 1.2 over a leg of 1 and is past. The product test catches
    // legs of zero length.
    const bool isPast = (pos - pre).Magnitude() > legLength || fromCornerLength * legLength < 1e-15f ||
                        Dot(fromCorner, leg) >= 0 || fromCornerLength < kReachDistance;
    // At most one corner is passed per computation, even when the next is close as well.
    if (isPast) ++currentPoint;
    if (currentPoint < static_cast<std::int32_t>(path.size())) {
        prePos = transform().position();
        SteerForce = (Flat(path[static_cast<std::size_t>(currentPoint)]) - pos).Normalized();
        return;
    }
    finishPath = true;
    currentPoint = -1;
    SteerForce = Vector3::Zero();
}

}  // namespace sf
