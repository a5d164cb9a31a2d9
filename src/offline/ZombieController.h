// One zombie of an offline mission: it rises with one of four stand-up clips,
// walks (one of eight walk clips, moving by their root motion) along a
// navigation path toward its target, closes in within its attack reach, attacks
// within 1 unit with hands armed only between the attack clip's "OnAttack" and
// "OffAttack" events, reacts to hits for 0.5 s and dies at 0 hit points with a
// death clip chosen by its stand-up variant and the kind of the killing hit,
// telling the offline controller (EnemyMatch). It is removed 3 s after death.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "combat/OfflineTarget.h"
#include "base/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/ObjectRef.h"
#include "platform/navigation/NavMeshPath.h"

namespace sf {

class Animator;
class EnemyAttack;
class SteerPathFollowCompac;
class Transform;

class ZombieController : public Component, public OfflineTarget {
public:
    static constexpr std::int32_t kStateWalking = 2;
    static constexpr std::int32_t kStateClosingIn = 3;
    static constexpr std::int32_t kStateAttacking = 4;
    static constexpr std::int32_t kStateHit = 5;
    static constexpr std::int32_t kStateDead = 100;
    // Hit kinds beyond OfflineTarget's.
    static constexpr std::int32_t kMeleeHit = 3;
    static constexpr std::int32_t kGrenadeHit = 4;
    // Names of the hand objects whose detectors are looked up when not set.
    static constexpr const char* kLeftHandName = "EnemyAttackLeft";
    static constexpr const char* kRightHandName = "EnemyAttackRight";
    // Targets and positions farther than this from the mesh are not walked to.
    static constexpr float kNavMeshSnapDistance = 2.0f;

    NavMeshPath path;
    std::int32_t state = 0;
    float timeUpdateTarget = 0;
    float timeCheckState = 0;
    std::int32_t hpMax = 0;
    std::int32_t damage = 0;
    std::int32_t hpPlus = 0;
    std::int32_t damagePlus = 0;
    std::int32_t maxRange = 550;
    std::int32_t minRange = 450;
    float attackRange = 25;
    std::int32_t standUpType = 1;
    EnemyAttack* scriptEnemyAttackLeft = nullptr;
    EnemyAttack* scriptEnemyAttackRight = nullptr;

    void SetParams(std::int32_t hp, std::int32_t dam);
    // The target to hunt (its FPSPlayerOfflineController, if any, is the one the hands hurt).
    void SetPlayerTransform(Transform* player);
    Transform* Player() const;
    std::int32_t EnemyId() const { return enemyId; }
    void SetEnemyId(std::int32_t value);

    std::int32_t Hp() const override { return hp; }
    void GetHit(std::int32_t amount, std::int32_t type) override;
    void OnAttack();
    void OffAttack();
    void FindPathToTarget(Vector3 target);
    void CheckToUpdateState();
    // The death clip played, empty while alive.
    const std::string& DeathAnimation() const { return deathAnimation; }

    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnAnimationEvent(std::string_view name) override;

private:
    void SetState(std::int32_t value);
    void ArmHands(bool armed);
    void Die(std::int32_t type);
    EnemyAttack* FindHand(const char* name);

    std::int32_t hp = 0;
    std::int32_t enemyId = 0;
    ObjectRef<GameObject> player;
    Animator* ani = nullptr;
    SteerPathFollowCompac* scriptStearFollow = nullptr;
    std::string deathAnimation;
    Vector3 restPosition;
    bool hasStarted = false;
};

}  // namespace sf
