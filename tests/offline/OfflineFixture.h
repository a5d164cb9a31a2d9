// What the offline tests share: an engine on a manual clock with a flat
// in-process navigation surface, a recorder of what zombies tell the match,
// and a zombie built like the shipped ones (animator with the zombie controller,
// two hand detectors) for templates registered in the engine.
#pragma once

#include <functional>
#include <string>

#include "offline/EnemyAttack.h"
#include "offline/EnemyMatch.h"
#include "offline/GameOfflineController.h"
#include "offline/ZombieController.h"
#include "platform/animation/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Services.h"
#include "platform/engine/Transform.h"
#include "platform/navigation/InProcessNavigation.h"

namespace sf::test {

constexpr float kFrame = 1.0f / 60.0f;

struct EnemyMatchRecorder : EnemyMatch {
    int removed = 0, killed = 0, headshots = 0;
    void RemoveEnemyFromList(Transform&) override { ++removed; }
    void DecreaseEnemyNumber() override { ++killed; }
    void IncreaseHeadshotCounter() override { ++headshots; }
};

// Builds a zombie body: root with an Animator (the shipped zombie controller,
// root motion on) and a ZombieController, hands "EnemyAttackLeft"/"EnemyAttackRight".
inline GameObject* BuildZombie(Engine& engine, bool withAnimator = true, std::int32_t hpPlus = 0,
                               std::int32_t damagePlus = 0) {
    GameObject* root = nullptr;
    engine.BuildHoldingAwake([&] {
        root = &engine.CreateGameObject("zombie");
        if (withAnimator) {
            auto* animator = root->AddComponent<Animator>();
            animator->controller = "Animation/Zombie";
            animator->applyRootMotion = true;
        }
        for (const char* hand : {ZombieController::kLeftHandName, ZombieController::kRightHandName}) {
            GameObject& child = engine.CreateGameObject(hand);
            child.transform().SetParent(&root->transform(), false);
            child.AddComponent<EnemyAttack>();
        }
        auto* zombie = root->AddComponent<ZombieController>();
        zombie->hpPlus = hpPlus;
        zombie->damagePlus = damagePlus;
    });
    return root;
}

// A flat walkable square of half-size `half` around the origin at height 0.
// Kills the first living zombie of a running mission with a hit of the given kind;
// false when none lives.
inline bool KillOneZombie(GameOfflineController& game, std::int32_t type = OfflineTarget::kBodyHit) {
    for (const auto& enemy : game.ListEnemies()) {
        if (GameObject* object = enemy.Get()) {
            object->GetComponent<ZombieController>()->GetHit(100000, type);
            return true;
        }
    }
    return false;
}

inline void AddFloor(InProcessNavigation& navigation, float half = 100) {
    navigation.AddRectangle({-half, -half, half, half, 0});
}

}  // namespace sf::test
