// What the online and offline first-person players share: the camera pivot,
// the capsule body, the weapon holder with five weapons by slot, and the
// commands of the touch controls (move, look, fire, reload, switch weapon,
// crouch, jump, throw a grenade), the walking bob, footsteps, the camera kick
// and the aim point. A PlayerInput, when set, is read once a frame and turned
// into the same commands. The derived bodies add hit points, pickups, death and
// the network; they hand this part their movement fields through Fields().
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "combat/FirstPersonAim.h"
#include "combat/PlayerLoadout.h"
#include "base/Math.h"
#include "platform/engine/Routine.h"
#include "platform/room/RoomTypes.h"

namespace sf {

class AudioSource;
class CharacterController;
class CombatMatch;
class Component;
class FirstPersonMatch;
class PlayerInput;
class Transform;
class WeaponBehaviour;

class FirstPersonPlayer : public FirstPersonAim {
public:
    static constexpr std::int32_t kWeaponSlots = 6;  // slot 5 stays empty
    static constexpr float kStandCameraHeight = 1.545f;
    static constexpr float kCrouchCameraHeight = 0.96f;
    static constexpr float kCameraSpeed = 2.0f;  // units per second
    static constexpr float kWeaponHiddenHeight = -0.565f;
    static constexpr float kWeaponHideSpeed = 3.0f;
    static constexpr float kWeaponShowSpeed = 1.0f;
    static constexpr float kJumpSpeed = 4.5f;
    static constexpr float kGroundRayLength = 0.2f;
    static constexpr float kGroundRayOffset = 0.2f;
    static constexpr float kGrenadeThrowDelay = 0.5f;
    static constexpr float kGrenadeRestoreDelay = 1.4f;
    static constexpr float kGrenadeCooldownDelay = 1.0f;
    static constexpr float kPitchLimit = 80.0f;

    explicit FirstPersonPlayer(bool isOnline) : isOnline(isOnline) {}

    Transform* playerCamera = nullptr;
    CharacterController* rigi = nullptr;
    Transform* WeaponOrder = nullptr;
    std::array<WeaponBehaviour*, kWeaponSlots> ListWeapons{};
    WeaponBehaviour* scriptCurrWeapon = nullptr;
    std::int32_t currWeapon = PlayerLoadout::kRifleSlot;
    // The match controller; the registered one when not set.
    FirstPersonMatch* scriptGameController = nullptr;
    bool isUsingGrenade = false;
    float roadStepMove = 0;
    AudioSource* footStepAudio = nullptr;
    bool isFootStepPlaying = false;
    // Who drives this player; when null, the PlayerInput registered in Services
    // if any (the desktop client's), else only the touch controls' direct commands.
    PlayerInput* input = nullptr;

    bool IsFootStepPlaying() const { return isFootStepPlaying; }
    FirstPersonMatch* ScriptGameController() const { return scriptGameController; }
    void SetScriptGameController(FirstPersonMatch* controller) { scriptGameController = controller; }
    float UpdateCurrentTurnSpeed() const;
    void SetUpdateCurrentTurnSpeed(float degreesPerSecond);
    WeaponBehaviour* GetScriptCurrWeapon() const { return scriptCurrWeapon; }
    std::int32_t GetCurrWeapon() const { return currWeapon; }
    // The item ids the weapons were built from.
    const PlayerLoadout& Loadout() const { return loadout; }
    // True once after the input asked for a pause; the match decides whether it can.
    bool TakePauseRequest() { return std::exchange(isPauseAsked, false); }

    // Commands.
    void HandleJoystick(Vector2 v);
    void EndMoveJoyStick(std::int32_t state);
    void OnClickFire();
    void OnReleaseFire();
    void Fire();
    void Reload();
    void UseWeapon(std::int32_t type);
    void ChangeWeapon() {}
    void ChangeMoveState(std::int32_t newState);
    void JumpUp();
    void UseGrenade();
    // Turns the body (yaw) and the camera (pitch) by degrees, over `seconds`.
    void Look(Vector2 degrees, float seconds);

    Vector3 TargetPoint() const override;
    // Plays a camera kick of (range, rnd, range2, rnd2) = (amount, speed, decay, minimum).
    void ShakeCameraOnShot(CameraShake shake) override;

protected:
    // The movement fields of the combatant, wherever the derived body keeps them.
    struct Fields {
        std::int32_t& state;
        std::int32_t& moveState;
        std::int32_t& weaponType;
        float& moveSpreed;
        Vector3& m_CurrentMovement;
        float& m_CurrentTurnSpeed;
        Vector2& moveJoystick;
        bool& isFire;
    };
    virtual Component& Body() = 0;
    virtual const Component& Body() const = 0;
    virtual Fields MovementFields() = 0;
    // Online: spawn protection is on.
    virtual bool IsProtected() const { return false; }
    // Online: a remote call to the other devices.
    virtual void SendToOthers(const std::string&, ValueList) {}
    // Online: the transform view's feed for the other devices.
    virtual void FeedTransformView() {}
    // Tells a freshly built weapon who holds it.
    virtual void LinkWeapon(std::int32_t slot, WeaponBehaviour& weapon) = 0;

    FirstPersonMatch* Controller() const;
    static CombatMatch* CombatController();

    // Creation steps shared by both bodies: weapons loaded, slot 1 in hand,
    // sniper mode hidden, speed from the level record.
    void StartFirstPerson();
    // Each frame: the input's commands; each physics step: the movement.
    void ReadInput();
    void StepMovement();
    void StopFootsteps();
    // The weapon of a slot, or null.
    WeaponBehaviour* WeaponAt(std::int32_t slot) const;

private:
    void LoadWeaponEquipted();
    WeaponBehaviour* LoadWeapon(std::int32_t slot, std::int32_t itemId);
    void ShowWeapon(std::int32_t slot);
    void HideWeapon(std::int32_t slot);
    void UpdateFootsteps();
    Routine ThrowGrenade();
    Routine MoveCamera(float target);
    Routine Shake(Vector3 turn, float push);
    static Routine HideRoutine(WeaponBehaviour& weapon);
    static Routine ShowRoutine(WeaponBehaviour& weapon);

    const bool isOnline;
    PlayerLoadout loadout;
    std::array<RoutineHandle, kWeaponSlots> weaponMotions{};
    RoutineHandle cameraMotion;
    float cameraPitch = 0;
    bool wasFireHeld = false;
    bool wasCrouchHeld = false;
    bool wasMoving = false;
    bool isPauseAsked = false;
};

}  // namespace sf
