/*
 * Points two on-screen indicators at the enemies closest to the camera. Start fills in the enemy
 * list and the camera if they were not assigned; Update renews the pick on a timer and redraws
 * both indicators through Point every frame. Live is asked again at each redraw, because an enemy
 * can die between two picks.
 */
#include "offline/EnemyAlertController.h"

#include <algorithm>
#include <cmath>

#include "offline/GameOfflineController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace sf {
namespace {

GameObject* Live(const ObjectRef<GameObject>& enemy) {
    GameObject* object = enemy.Get();
    return object && !object->isDestroyed() && object->activeSelf() ? object : nullptr;
}

void Show(Transform* indicator, bool isShown) {
    if (indicator && indicator->gameObject().activeSelf() != isShown)
        indicator->gameObject().SetActive(isShown);
}

}  // namespace

void EnemyAlertController::Start() {
    // Keeps the address of the controller's own list, so later spawns and deaths show through it.
    if (!listEnemys && GameOfflineController::staticScript)
        listEnemys = &GameOfflineController::staticScript->ListEnemyInScene();
    if (!cameTrans) {
        if (GameObject* camera = engine().FindWithTag("MainCamera")) cameTrans = &camera->transform();
    }
    timeToUpdateAlert = 0;
}

// Of two enemies at the same distance the earlier in the list wins, and one at kDistanceLimit or
// beyond is ignored.
GameObject* EnemyAlertController::Nearest(const GameObject* skip) const {
    GameObject* best = nullptr;
    float bestDistance = kDistanceLimit;
    if (!listEnemys || !cameTrans) return nullptr;
    const Vector3 camera = cameTrans->position();
    for (const ObjectRef<GameObject>& entry : *listEnemys) {
        GameObject* enemy = Live(entry);
        if (!enemy || enemy == skip) continue;
        const float distance = Distance(enemy->transform().position(), camera);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = enemy;
        }
    }
    return best;
}

void EnemyAlertController::PickEnemies() {
    GameObject* nearest = Nearest(nullptr);
    enemy1 = nearest ? nearest->ref() : ObjectRef<GameObject>();
    GameObject* second = nearest ? Nearest(nearest) : nullptr;
    enemy2 = second ? second->ref() : ObjectRef<GameObject>();
}

void EnemyAlertController::Update() {
    timeToUpdateAlert -= engine().time().deltaTime;
    if (timeToUpdateAlert < 0) {
        timeToUpdateAlert = kPickSeconds;
        PickEnemies();
    }
    Point(alert1, alertArrow1, enemy1);
    Point(alert2, alertArrow2, enemy2);
}

void EnemyAlertController::Point(Transform* alert, Transform* arrow,
                                 const ObjectRef<GameObject>& enemy) const {
    GameObject* target = Live(enemy);
    Show(alert, target != nullptr && cameTrans != nullptr);
    if (!target || !cameTrans || !alert) return;
    const Vector3 camera = cameTrans->position();
    const Vector3 position = target->transform().position();
    // Straight ahead comes out as 90 degrees: an enemy toward +z at yaw 0 gives 90 + 0, one toward
    // +x at yaw 90 gives 0 + 90.
    const float angle = std::atan2(position.z - camera.z, position.x - camera.x) * kRadiansToDegrees +
                        cameTrans->eulerAngles().y;
    alert->SetLocalEulerAngles({0, 0, angle});
    if (!arrow) return;
    const float distance = Distance(camera, position);
    // At 8 units the scale is 0.05; it stops growing within 5 units and shrinking beyond 10.
    const float scale = std::clamp(distance > 0 ? 0.4f / distance : 0.08f, 0.04f, 0.08f);
    arrow->SetLocalScale({scale, scale, scale});
    // The arrow sits at 0.5 for an enemy ahead or behind, at 0.8 for one to the side.
    arrow->SetLocalPosition({0.8f - 0.3f * std::abs(std::sin(angle * kDegreesToRadians)), 0, 0});
}

}  // namespace sf
