// The kill camera: after the local player's death it shows the killer's remote
// body from 2.5 ahead of it and 1.8 up, pulled in front of any wall between the
// two. It holds its body weakly: a body that is destroyed simply stops it.
#pragma once

#include "base/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/ObjectRef.h"

namespace sf {

class GameObject;

class FollowEnemy : public Component {
public:
    static constexpr float kAhead = 2.5f;
    static constexpr float kUp = 1.8f;
    static constexpr float kLookUp = 1.2f;
    static constexpr float kWallRayLength = 2.571f;
    static constexpr float kNearest = 0.7f;
    static constexpr float kFollowRate = 10.0f;

    std::int32_t layerMaskWall = 1024;  // layer 10
    Vector3 virtualPos;
    Vector3 camPos;
    Vector3 lookAtPoint;

    void SetEnemy(GameObject& body);
    void ClearEnemy() { enemy.Reset(); }
    GameObject* Enemy() const { return enemy.Get(); }

    void LateUpdate() override;

private:
    void Aim(const GameObject& body);
    ObjectRef<GameObject> enemy;
};

}  // namespace sf
