// The firearms: a press of the fire control becomes a hitscan shot. A shot
// checks the timers and the magazine, plays the animation, sound and effects,
// resolves the shot at once with a ray of 100 units against layers 9 and 10,
// delivers the damage to what the ray met, launches the visual bullet along
// the same line, tells the other devices (online) and reports the counts.
//   GunController           rifles and shotguns online   (slots 1, 2)
//   SniperController        sniper rifles online         (slot 4)
//   GunOfflineController    rifles and shotguns offline
//   SniperOfflineController sniper rifles offline
// A sniper is not ready again until 1.5 s after a shot (bolt), has double
// spread unless scoped, and its head hits deal 30 times the damage (10 for guns).
// Switching weapons (deactivating the object) does not cancel a reload or bolt.
#pragma once

#include "combat/FirstPersonAim.h"
#include "combat/WeaponBehaviour.h"
#include "platform/audio/AudioSource.h"

namespace sf {

class GameObject;
struct SceneRaycastHit;

class FirearmBehaviour : public WeaponBehaviour {
public:
    static constexpr float kShotRange = 100.0f;
    static constexpr float kBulletSpeed = 100.0f;
    static constexpr float kSniperTracerSpeed = 150.0f;
    static constexpr float kReloadClipSpeed = 1.5f;
    static constexpr float kFlashSeconds = 0.1f;
    static constexpr float kBoltDelaySeconds = 0.5f;
    static constexpr float kBoltSeconds = 1.0f;
    static constexpr int kLowestLevelWithSpread = 3;

    GameObject* lightEffect = nullptr;
    GameObject* effect = nullptr;  // the muzzle flash
    AudioClip soundReady;          // the bolt (snipers)
    AudioClip reloadEffect;
    AudioClip emptyBulletEffect;
    float timeToFire = 0;
    float timeToReloadBullet = 3;
    bool isReady = true;
    Transform* ShellPos = nullptr;
    // The offline player (offline weapons).
    FirstPersonAim* scriptPlayerOffline = nullptr;
    FirstPersonAim* SriptPlayerOffline() const { return scriptPlayerOffline; }
    void SetSriptPlayerOffline(FirstPersonAim* player) { scriptPlayerOffline = player; }

    void Fire() override;
    void Reload() override;
    void Ready() override;
    void Zoom() override;
    void Unzoom() override;
    // The end of a reload: refill the magazine from the reserve.
    void ReloadBullet();
    void HideEffect();

    // The spread limit in hundredths of a degree for an accuracy sum: 20000 / sum
    // in whole numbers, 0 when the sum is not positive.
    static int SpreadLimit(int accuracySum);

    void Update() override;

protected:
    FirearmBehaviour(std::int32_t weaponId, std::int32_t weaponType, bool isSniper, bool isOnline)
        : WeaponBehaviour(weaponId, weaponType), isSniper(isSniper), isOnline(isOnline) {}

private:
    void Shoot();
    Vector3 ShotOrigin() const;
    Vector3 DrawSpread();
    void ResolveOnline(const SceneRaycastHit& hit);
    void ResolveOffline(const SceneRaycastHit& hit);
    void HitChicken(const SceneRaycastHit& hit);
    FirstPersonAim* Aim() const;
    void PlayEmpty();
    void ReadyToFire();
    void SetReadyState() { isReady = true; }

    const bool isSniper;
    const bool isOnline;
    bool hasBeenReady = false;
};

class GunController : public FirearmBehaviour {
public:
    explicit GunController(std::int32_t weaponId = 0, std::int32_t weaponType = kRifle)
        : FirearmBehaviour(weaponId, weaponType, false, true) {}
};

class SniperController : public FirearmBehaviour {
public:
    explicit SniperController(std::int32_t weaponId = 0) : FirearmBehaviour(weaponId, kSniper, true, true) {}
};

class GunOfflineController : public FirearmBehaviour {
public:
    explicit GunOfflineController(std::int32_t weaponId = 0, std::int32_t weaponType = kRifle)
        : FirearmBehaviour(weaponId, weaponType, false, false) {}
};

class SniperOfflineController : public FirearmBehaviour {
public:
    explicit SniperOfflineController(std::int32_t weaponId = 0)
        : FirearmBehaviour(weaponId, kSniper, true, false) {}
};

}  // namespace sf
