// The base of every hand-held weapon: its catalogue stats, magazine and reserve
// counts, the sway of its model, and the operations the player calls (Fire,
// Reload, Ready, Zoom, Unzoom; the base versions do nothing). Stats come from
// the item catalogue on creation, for the level the player owns. A weapon whose
// id is missing from the catalogue, whose record has negative values, or a
// firearm's with no magazine or no fire rate, is refused with a logged error
// and never fires.
#pragma once

#include <cstdint>

#include "platform/audio/AudioSource.h"
#include "platform/engine/Component.h"

namespace sf {

class Animation;
class CombatMatch;
class FPSPlayerController;
class Transform;

class WeaponBehaviour : public Component {
public:
    // Weapon kinds as weaponType holds them (melee and grenades carry their own).
    static constexpr std::int32_t kRifle = 1;
    static constexpr std::int32_t kShortGun = 2;
    static constexpr std::int32_t kSniper = 4;

    WeaponBehaviour(std::int32_t weaponId = 0, std::int32_t weaponType = 0)
        : weaponId(weaponId), weaponType(weaponType) {}

    std::int32_t weaponId;
    Animation* ani = nullptr;
    Transform* weaponModel = nullptr;
    Transform* firePos = nullptr;
    std::int32_t weaponType;
    std::int32_t damage = 100;
    std::int32_t accuracy = 50;
    std::int32_t bulletMax = 25;
    std::int32_t bulletCapacity = 50;
    std::int32_t bulletCapacityTotal = 50;
    float fireRate = 0.2f;
    std::int32_t bulletLeft = 20;
    float aniFireSpeed = 3;
    float rotateByX = 0;
    AudioSource* soundEffect = nullptr;  // looked up on this object on creation when not set
    AudioClip fireEffect;
    bool isShooting = false;
    FPSPlayerController* scriptPlayer = nullptr;
    // The match controller; the registered one when not set.
    CombatMatch* scriptGameController = nullptr;
    bool isZoomIn = false;

    std::int32_t BulletLeft() const { return bulletLeft; }
    void SetBulletLeft(std::int32_t value) { bulletLeft = value; }
    std::int32_t BulletMax() const { return bulletMax; }
    void SetBulletMax(std::int32_t value) { bulletMax = value; }
    std::int32_t BulletCapacity() const { return bulletCapacity; }
    void SetBulletCapacity(std::int32_t value) { bulletCapacity = value; }
    std::int32_t BulletCapacityTotal() const { return bulletCapacityTotal; }
    void SetBulletCapacityTotal(std::int32_t value) { bulletCapacityTotal = value; }
    FPSPlayerController* SriptPlayer() const { return scriptPlayer; }
    void SetSriptPlayer(FPSPlayerController* player) { scriptPlayer = player; }
    CombatMatch* ScriptGameController() const { return scriptGameController; }
    void SetScriptGameController(CombatMatch* controller) { scriptGameController = controller; }
    bool IsShooting() const { return isShooting; }
    void SetIsShooting(bool shooting) { isShooting = shooting; }
    float RotateByX() const { return rotateByX; }
    void SetRotateByX(float value) { rotateByX = value; }

    virtual void Fire() {}
    virtual void Reload() {}
    virtual void Ready() {}
    virtual void Zoom() {}
    virtual void Unzoom() {}

    // Sets the magazine and reserve directly (respawn, ammunition pickups);
    // negative counts are refused.
    void ReUpdateBullet(std::int32_t BulletNumber, std::int32_t Capacity);
    // False when the catalogue refused this weapon; it then never fires.
    bool HasStats() const { return hasStats; }

    void Awake() override;
    void LateUpdate() override;

protected:
    // The controller counts and effects go to; null (logged once) when none is set or registered.
    CombatMatch* Controller();
    // Tells the controller the magazine and reserve of this weapon's kind.
    void ReportBullets();

private:
    // Reads damage, accuracy, magazine, reserve and fire rate for the owned level.
    void ApplyCatalogueStats();
    void Sway();

    bool hasStats = false;
    bool isMissingControllerReported = false;
};

}  // namespace sf
