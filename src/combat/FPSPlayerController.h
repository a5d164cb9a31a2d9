// The local player's own body in an online match, as far as the combatant
// model goes: spawn protection for 3 s, the HUD hit-point bar, the screen blood
// when hurt, and the owner's death (killed panel, buffered calls removed,
// "DestroyOnNetwork" to the others, body gone 0.2 s later), plus what its
// weapons use: the aim point, the camera kick and the fire and reload messages.
// Movement and controls of the first-person player build on this.
#pragma once

#include "combat/BasePlayerController.h"
#include "combat/FirstPersonAim.h"

namespace sf {

class AudioSource;
class Image;

class FPSPlayerController : public BasePlayerController, public FirstPersonAim {
public:
    static constexpr float kSpawnProtectionSeconds = 3.0f;
    static constexpr float kDestroyDelaySeconds = 0.2f;

    // The HUD's hit-point bar and the footstep sound; either may be absent.
    Image* hpBar = nullptr;
    AudioSource* footstepSound = nullptr;
    // The first-person camera the player aims with.
    Transform* cameraTransform = nullptr;
    // The kick of the last shot, for the camera to play out.
    CameraShake pendingShake;
    bool hasPendingShake = false;

    void Start() override;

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

    // Leaves the match: the death sequence without the killed panel, killer 0.
    void RemoveFromNetwork();

private:
    void LeaveNetwork(std::int32_t enemyId);
};

}  // namespace sf
