// The two danger indicators of the offline HUD: every 3 s it picks the enemy
// nearest to the camera and the second nearest from the live enemy list, and
// each frame turns each indicator toward its enemy (seen from above, relative to
// the camera's yaw) with an arrow that grows as the enemy comes closer. It holds
// its enemies weakly: an indicator whose enemy is gone hides at once.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ObjectRef.h"

namespace sf {

class Transform;

class EnemyAlertController : public Component {
public:
    static constexpr float kPickSeconds = 3.0f;
    static constexpr float kDistanceLimit = 1000000.0f;

    Transform* alert1 = nullptr;
    Transform* alert2 = nullptr;
    Transform* alertArrow1 = nullptr;
    Transform* alertArrow2 = nullptr;
    // The offline controller's live list (taken from it on start when not set).
    const std::vector<ObjectRef<GameObject>>* listEnemys = nullptr;
    float timeToUpdateAlert = 0;
    ObjectRef<GameObject> enemy1;
    ObjectRef<GameObject> enemy2;
    float disTmp = kDistanceLimit;
    // The main camera (the object tagged "MainCamera" on start when not set).
    Transform* cameTrans = nullptr;

    // Picks the nearest and second-nearest enemies now.
    void PickEnemies();

    void Start() override;
    void Update() override;

private:
    GameObject* Nearest(const GameObject* skip) const;
    void Point(Transform* alert, Transform* arrow, const ObjectRef<GameObject>& enemy) const;
};

}  // namespace sf
