/*
 * Sends an object's pose and motion as four values and, on a receiving device, turns them into a
 * target that Update chases. Read stores the target; Update then moves it on each frame and closes
 * part of the gap, so the object keeps moving between two reads. Until a first Read succeeds,
 * Update leaves the transform alone.
 */
#include "platform/room/RoomTransformView.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Transform.h"

namespace sf {

void RoomTransformView::SetSynchronizedValues(Vector3 velocity, float turnSpeedDegrees) {
    sentVelocity = velocity;
    sentTurnSpeed = turnSpeedDegrees;
}

void RoomTransformView::Write(ValueList& values) const {
    values.emplace_back(transform().position());
    values.emplace_back(transform().rotation());
    values.emplace_back(sentVelocity);
    values.emplace_back(sentTurnSpeed);
}

bool RoomTransformView::Read(const ValueList& values, std::size_t offset) {
    // The size test runs first and keeps the indexing in range: offset 2 needs at least 6 values.
    if (values.size() < offset + kValueCount || values[offset].Type() != ValueType::Vector3 ||
        values[offset + 1].Type() != ValueType::Quaternion ||
        values[offset + 2].Type() != ValueType::Vector3 || values[offset + 3].Type() != ValueType::Float) {
        return false;
    }
    const Vector3 position = values[offset].AsVector3();
    const Quaternion rotation = values[offset + 1].AsQuaternion();
    const Vector3 velocity = values[offset + 2].AsVector3();
    const float turnSpeed = values[offset + 3].AsFloat();
    const bool isFinite = std::isfinite(position.x) && std::isfinite(position.y) &&
                          std::isfinite(position.z) && std::isfinite(rotation.x) &&
                          std::isfinite(rotation.y) && std::isfinite(rotation.z) &&
                          std::isfinite(rotation.w) && std::isfinite(velocity.x) &&
                          std::isfinite(velocity.y) && std::isfinite(velocity.z) && std::isfinite(turnSpeed);
    // Later frames build on the target and the transform, so one NaN would persist in both; it is
    // refused before any field changes.
    if (!isFinite) return false;
    const bool isFirst = !hasTarget;
    targetPosition = position;
    targetRotation = rotation;
    targetVelocity = velocity;
    targetTurnSpeed = turnSpeed;
    hasTarget = true;
    // The first pose is taken outright, as there is no earlier target to move on from.
    if (isFirst || Distance(transform().position(), position) > snapDistance) {
        transform().SetPositionAndRotation(position, rotation);
    }
    return true;
}

void RoomTransformView::Update() {
    if (!hasTarget) return;
    const float deltaTime = engine().time().deltaTime;
    // Keep moving the way the owner was moving until its next update arrives.
    targetPosition += targetVelocity * deltaTime;
    targetRotation = Quaternion::AngleAxis(targetTurnSpeed * deltaTime, Vector3::Up()) * targetRotation;
    // At followSpeed 12 a 0.02 s frame closes 0.24 of the gap; frames longer than 1/12 s are
    // capped at 1, which lands on the target instead of passing it.
    const float step = std::min(1.0f, followSpeed * deltaTime);
    transform().SetPositionAndRotation(Lerp(transform().position(), targetPosition, step),
                                       Slerp(transform().rotation(), targetRotation, step));
}

}  // namespace sf
