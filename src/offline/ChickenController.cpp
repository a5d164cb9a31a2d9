/*
 * Moves a chicken about by a timer and a small state number. Start lays out the ring of targets;
 * Update counts the timer down, has ChooseNextState pick a new state when it runs out, and moves
 * the body only while isWalking is set. Both places that pick a target while walking call
 * FaceTarget afterwards, so body and path agree.
 */
#include "offline/ChickenController.h"

#include <cmath>

#include "offline/OfflineRandom.h"
#include "platform/animation/Animation.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Transform.h"

namespace sf {

float ChickenController::NextStateTime() {
    return static_cast<float>(OfflineRandom::Shared().Range(50, 100)) / 10.0f;
}

void ChickenController::Start() {
    ani = GetComponent<Animation>();
    timeToNextState = NextStateTime();
    isWalking = false;
    const Vector3 centre = transform().position();
    const float startAngle = static_cast<float>(OfflineRandom::Shared().Range(0, 360));
    for (std::size_t i = 0; i < ListPosToRun.size(); ++i) {
        // The points stand 60 degrees apart: with startAngle 90, the one at i = 2 lies at 210
        // degrees.
        const float radians = (startAngle + 60.0f * static_cast<float>(i)) * kDegreesToRadians;
        ListPosToRun[i] = centre + Vector3{std::cos(radians) * Radius, 0, std::sin(radians) * Radius};
    }
    currPosIndex = 0;
    targetPos = ListPosToRun[0];
}

void ChickenController::PickTarget() {
    currPosIndex = OfflineRandom::Shared().Range(0, static_cast<int>(ListPosToRun.size()));
    targetPos = ListPosToRun[static_cast<std::size_t>(currPosIndex)];
}

void ChickenController::FaceTarget() {
    Vector3 aim = targetPos - transform().position();
    aim.y = 0;
    // On the target itself there is no direction to look along, so the old rotation stays.
    if (aim.SqrMagnitude() > 1e-8f) transform().SetRotation(Quaternion::LookRotation(aim));
}

void ChickenController::ChooseNextState() {
    // States 3 to 5 all walk, so half of the draws start a walk.
    state = state > 2 ? 2 : OfflineRandom::Shared().Range(0, 6);
    if (state <= 2) {
        isWalking = false;
        velocity = Vector3::Zero();
        if (ani) ani->Play(state == 0 ? "Idle_1" : state == 1 ? "Idle_2" : "Eat");
        return;
    }
    if (ani) ani->Play("Walk");
    if ((transform().position() - targetPos).SqrMagnitude() < kReachSqrDistance) PickTarget();
    FaceTarget();
    velocity = (targetPos - transform().position()).Normalized() * speed;
    isWalking = true;
}

void ChickenController::Update() {
    const float deltaTime = engine().time().deltaTime;
    timeToNextState -= deltaTime;
    if (timeToNextState <= 0) {
        timeToNextState = NextStateTime();
        ChooseNextState();
    }
    if (!isWalking) return;
    // The limit is a squared distance: 0.1 means about 0.32 units.
    if ((transform().position() - targetPos).SqrMagnitude() < kReachSqrDistance) {
        PickTarget();
        FaceTarget();
    }
    transform().SetPosition(transform().position() + velocity * deltaTime);
    velocity = (targetPos - transform().position()).Normalized() * speed;
}

}  // namespace sf
