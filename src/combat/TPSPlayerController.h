// The body through which another player is seen on this device: spawn
// protection for 2.1 s, the name plate with its hit-point bar, the visible
// weapon of each slot, the animator parameters the owner's state stream and
// remote calls drive, the remote shots and grenade throws, footsteps, and the
// remote death (death animation, a falling body that lies for 6 s). A kill is
// credited only when the owner's death report names this device's player, so
// two shooters finishing one victim at once never both count it (a body that
// died here first keeps listening for that report). It never moves itself: the
// transform view places it. Exactly one weapon slot is visible at any time,
// whatever order a weapon switch's call and stream update arrive in.
#pragma once

#include <array>
#include <string>

#include "combat/BasePlayerController.h"

namespace sf {

class Animator;
class AudioSource;
class Collider;
class GameObject;
class Image;
class Label;
class TPSWeaponBehaviour;
class Transform;

class TPSPlayerController : public BasePlayerController {
public:
    static constexpr float kSpawnProtectionSeconds = 2.1f;
    static constexpr float kRespawnEffectSeconds = 2.2f;
    static constexpr float kGravityDelaySeconds = 1.5f;
    static constexpr float kDestroyDelaySeconds = 6.0f;
    static constexpr std::int32_t kWeaponSlots = 6;
    static constexpr float kStandPlateHeight = 1.9f;
    static constexpr float kCrouchPlateHeight = 1.3f;
    static constexpr float kGrenadeSpeed = 12.0f;

    // From the body template; any may be absent. The body collider sits on this
    // object (a rigid body here moves it), the head collider on a child.
    Image* hpBar = nullptr;
    GameObject* namePlate = nullptr;
    Label* nameText = nullptr;
    AudioSource* footStepAudio = nullptr;
    Animator* animator = nullptr;
    Collider* headCollider = nullptr;
    Collider* bodyCollider = nullptr;
    std::int32_t characterId = 0;
    Transform* WeaponPos = nullptr;  // the hand; this object when not set
    GameObject* grenadeMesh = nullptr;
    std::string grenadeTemplate = "TPSWeapons/grenade_tps";
    GameObject* RespawnEffect = nullptr;

    // The owner's four weapon ids "rifle;shotgun;melee;sniper".
    std::string listWeaponInUse;
    const std::string& ListWeaponInUse() const { return listWeaponInUse; }
    void SetListWeaponInUse(std::string list) { listWeaponInUse = std::move(list); }

    std::int32_t currWeapon = 1;
    bool isFootStepPlaying = false;

    // Builds the six slot weapons from listWeaponInUse, slot 1 in hand.
    void LoadWeaponEquipted();
    // The item shown in each slot, and the slot objects (null where no template existed).
    const std::array<std::int32_t, kWeaponSlots>& WeaponItems() const { return weaponItems; }
    GameObject* WeaponObject(std::int32_t slot) const;
    TPSWeaponBehaviour* ScriptCurrWeapon() const { return scriptCurrWeapon; }

    // Remote-callable.
    void PunFire(Vector3 pos, Vector3 fwd, float velocity);
    void ReloadBullet();
    void MeleeAttack();
    void DoThrowGrenade(Vector3 pos, Vector3 fwd);
    void ChangeWeapon(std::int32_t type);
    void ChangeMoveState(std::int32_t newState);
    void ShowJumpUp();

    void Start() override;

    void Die(std::int32_t enemyId) override;
    void DestroyOnNetwork(std::int32_t enemyId) override;
    void UpdateHP() override;
    void UpdateHpValue(std::int32_t hpValue) override;

    // The death animation for a stance and weapon class, with its random suffix.
    static std::string DeathAnimation(std::int32_t moveState, std::int32_t weaponType);
    // The item a slot shows when the device does not know the owner's item.
    static std::int32_t DefaultItemOfClass(std::int32_t itemId, std::int32_t part);
    // The weapon class (1 rifle, 2 shotgun, 3 melee) of slots 1 to 5.
    static std::int32_t WeaponTypeOfSlot(std::int32_t slot);
    Vector3 HeadPosition() const;

protected:
    bool HandleRemoteCall(const RoomCall& call) override;
    void ReadState(const ValueList& values) override;

private:
    void BecomeFallingBody();
    void SelectSlot(std::int32_t slot);
    void SetWeaponState(std::int32_t value, float backAfter);
    void UpdateFootsteps(float speed);
    void CreditKill(std::int32_t enemyId);

    std::array<std::int32_t, kWeaponSlots> weaponItems{};
    std::array<ObjectRef<GameObject>, kWeaponSlots> ListWeapons{};
    TPSWeaponBehaviour* scriptCurrWeapon = nullptr;
    bool deathReported = false;  // the owner's death report was taken
};

}  // namespace sf
