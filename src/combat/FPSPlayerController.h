// The local player's own body in an online match, as far as the combatant
// model goes: spawn protection for 3 s, the HUD hit-point bar, the screen blood
// when hurt, and the owner's death (killed panel, buffered calls removed,
// "DestroyOnNetwork" to the others, body gone 0.2 s later), plus what its
// weapons use: the aim point, the camera kick and the fire and reload messages.
// Movement, weapons and controls come from FirstPersonPlayer; this body adds
// healing, health packs and ammunition boxes, and the messages that announce them.
#pragma once

#include "combat/BasePlayerController.h"
#include "combat/FirstPersonAim.h"
#include "combat/FirstPersonPlayer.h"

namespace sf {

class AudioSource;
class Image;

class FPSPlayerController : public BasePlayerController, public FirstPersonPlayer {
public:
    static constexpr float kSpawnProtectionSeconds = 3.0f;
    static constexpr float kDestroyDelaySeconds = 0.2f;
    static constexpr float kReloadAfterSpawnSeconds = 0.2f;

    FPSPlayerController() : FirstPersonPlayer(true) {}

    // The HUD's hit-point bar; may be absent. The camera and the footstep sound are
    // the first-person player's `playerCamera` and `footStepAudio`.
    Image* hpBar = nullptr;
    // The kick of the last shot, for the camera to play out.
    CameraShake pendingShake;
    bool hasPendingShake = false;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    // Health packs ("Item") and ammunition boxes ("ItemBullet").
    void OnTriggerEnter(GameObject& other) override;

    void Die(std::int32_t enemyId) override;
    void UpdateHP() override;
    void UpdateHpValue(std::int32_t hpValue) override;
    void ShowBlootEffect(std::int32_t enemyId) override;

    Vector3 TargetPoint() const override;
    void ShakeCameraOnShot(CameraShake shake) override;
    // Tells the other devices this player fired: origin, direction after spread
    // and tracer speed; and that a rifle or shotgun reload started.
    void CallPunFire(Vector3 pos, Vector3 fwd, float velocity);
    void CallReloadBullet();

    void CallMeleeAttack();
    void DoThrowGrenade(Vector3 pos, Vector3 fwd);

    // Leaves the match: the death sequence without the killed panel, killer 0.
    void RemoveFromNetwork();

    // Heals by `val`, never above hpMax, and tells the other devices.
    void RestoreHp(std::int32_t val);
    // Sets the rifle's magazine and reserve (the rescue ammunition offer).
    void ResecureBulletBox(std::int32_t bonusBullet, std::int32_t bonusBullelToal);
    // Reloads the rifle when this life starts with a part-empty magazine.
    void ReloadWhenRespawn();

protected:
    Component& Body() override { return *this; }
    const Component& Body() const override { return *this; }
    Fields MovementFields() override {
        return {state,        moveState, weaponType, moveSpreed, m_CurrentMovement, m_CurrentTurnSpeed,
                moveJoystick, isFire};
    }
    bool IsProtected() const override { return !isRespawed; }
    void SendToOthers(const std::string& name, ValueList args) override;
    void FeedTransformView() override;
    void LinkWeapon(std::int32_t slot, WeaponBehaviour& weapon) override;
    // The owner's state stream: stance, weapon class, joystick, hp, then the pose.
    void WriteState(ValueList& values) override;

private:
    void LeaveNetwork(std::int32_t enemyId);
    void TakeHealthPack(GameObject& pack);
    void TakeAmmunitionBox(GameObject& box);
};

}  // namespace sf
