/*
 * Keeps a camera in front of a chosen body, looking back at it. SetEnemy jumps straight to the
 * wanted point; after that each LateUpdate recomputes it through Aim, shortens it at a wall and
 * covers part of the remaining way. Without a live body the camera stays where it is.
 */
#include "combat/FollowEnemy.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/PhysicsScene.h"

namespace sf {

void FollowEnemy::Aim(const GameObject& body) {
    const Transform& target = body.transform();
    virtualPos = target.position() + target.forward() * kAhead + Vector3{0, kUp, 0};
    lookAtPoint = target.position() + Vector3{0, kLookUp, 0};
}

void FollowEnemy::SetEnemy(GameObject& body) {
    enemy = body.ref();
    Aim(body);
    camPos = virtualPos;
    transform().SetPosition(virtualPos);
    transform().LookAt(lookAtPoint);
}

void FollowEnemy::LateUpdate() {
    const GameObject* body = enemy.Get();
    if (!body) return;
    Aim(*body);
    camPos = virtualPos;
    if (const PhysicsScene* physics = PhysicsScene::Find(engine())) {
        const Vector3 toCamera = (virtualPos - lookAtPoint).Normalized();
        // For a level body the wanted point is 2.5 ahead and 1.8 - 1.2 = 0.6 above the look point,
        // about 2.571 away, so the ray just spans the gap.
        if (const auto hit = physics->Raycast(lookAtPoint, toCamera, kWallRayLength,
                                              static_cast<LayerMask>(layerMaskWall))) {
            const Vector3 toHit = hit->point - lookAtPoint;
            if (toHit.SqrMagnitude() > kNearest * kNearest) {
                camPos = hit->point + (lookAtPoint - hit->point).Normalized() * 0.1f;
            } else {
                camPos = lookAtPoint + toHit.Normalized() * kNearest;
            }
        }
    }
    const float t = std::clamp(kFollowRate * engine().time().deltaTime, 0.0f, 1.0f);
    transform().SetPosition(Lerp(transform().position(), camPos, t));
    transform().LookAt(lookAtPoint);
}

}  // namespace sf
