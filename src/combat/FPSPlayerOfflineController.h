// The local player's body in an offline mission: the first-person player of
// FirstPersonPlayer without networking or spawn protection. Enemies hit it
// through GetHit; at 0 hit points it reports its death to the offline match
// controller once and stays where it fell. Health packs and ammunition boxes
// are always taken.
#pragma once

#include <cstdint>

#include "combat/FirstPersonPlayer.h"
#include "platform/engine/Component.h"

namespace sf {

class Image;

class FPSPlayerOfflineController : public Component, public FirstPersonPlayer {
public:
    static constexpr std::int32_t kStateAlive = 0;
    static constexpr std::int32_t kStateDead = 100;

    FPSPlayerOfflineController() : FirstPersonPlayer(false) {}

    std::int32_t state = kStateAlive;
    std::int32_t moveState = 1;   // 1 standing, 2 crouching
    std::int32_t weaponType = 1;  // 1 rifle class, 2 shotgun class, 3 melee
    float moveSpreed = 0;
    Vector3 m_CurrentMovement;
    float m_CurrentTurnSpeed = 0;
    Vector2 moveJoystick;
    bool isFire = false;
    // The HUD's hit-point bar; may be absent.
    Image* hpBar = nullptr;

    float CurrentTurnSpeed() const { return m_CurrentTurnSpeed; }
    void SetCurrentTurnSpeed(float speed) { m_CurrentTurnSpeed = speed; }
    std::int32_t HpMax() const { return hpMax; }
    // Set before the body starts; hp never exceeds it.
    void SetHpMax(std::int32_t value);
    std::int32_t Hp() const { return hp; }
    std::int32_t State() const { return state; }
    void SetState(std::int32_t value) { state = value; }

    // An enemy's attack: `dam` hit points from enemy `enemyId` standing at `pos`.
    void GetHit(std::int32_t dam, std::int32_t enemyId, Vector3 pos);
    // Heals by `val`, never above hpMax.
    void RestoreHp(std::int32_t val);
    void ResecureBulletBox(std::int32_t bonusBullet, std::int32_t bonusBullelToal);
    void UpdateHP();

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnTriggerEnter(GameObject& other) override;

protected:
    Component& Body() override { return *this; }
    const Component& Body() const override { return *this; }
    Fields MovementFields() override {
        return {state,        moveState, weaponType, moveSpreed, m_CurrentMovement, m_CurrentTurnSpeed,
                moveJoystick, isFire};
    }
    void LinkWeapon(std::int32_t slot, WeaponBehaviour& weapon) override;

private:
    void Die(std::int32_t enemyId);
    void TakeAmmunitionBox();

    std::int32_t hp = 0;
    std::int32_t hpMax = 0;
};

}  // namespace sf
