// The body through which another player is seen on this device, as far as the
// combatant model goes: spawn protection for 2.1 s, the name-plate bar, and
// the remote death (death animation, kill credit when this device's player
// made the kill, a falling body that lies for 6 s). The remote calls of the
// third-person body and its state stream build on this.
#pragma once

#include "combat/BasePlayerController.h"

namespace sf {

class Animator;
class AudioSource;
class Collider;
class GameObject;
class Image;

class TPSPlayerController : public BasePlayerController {
public:
    static constexpr float kSpawnProtectionSeconds = 2.1f;
    static constexpr float kGravityDelaySeconds = 1.5f;
    static constexpr float kDestroyDelaySeconds = 6.0f;

    // From the body template; any may be absent. The body collider sits on this
    // object (a rigid body here moves it), the head collider on a child.
    Image* hpBar = nullptr;
    GameObject* namePlate = nullptr;
    AudioSource* footStepAudio = nullptr;
    Animator* animator = nullptr;
    Collider* headCollider = nullptr;
    Collider* bodyCollider = nullptr;
    std::int32_t characterId = 0;

    void Start() override;

    void Die(std::int32_t enemyId) override;
    void UpdateHP() override;
    void UpdateHpValue(std::int32_t hpValue) override;

    // The death animation for a stance and weapon class, with its random suffix.
    static std::string DeathAnimation(std::int32_t moveState, std::int32_t weaponType);
    Vector3 HeadPosition() const;

private:
    void BecomeFallingBody();
};

}  // namespace sf
