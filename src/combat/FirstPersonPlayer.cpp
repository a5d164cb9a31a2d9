// Movement, look, crouch, jump, fire, camera kick, aim and input of the
// first-person player; the weapons are in FirstPersonPlayerWeapons.cpp.
#include "combat/FirstPersonPlayer.h"

#include <algorithm>
#include <cmath>

#include "combat/CombatMatch.h"
#include "combat/CombatRandom.h"
#include "combat/FirstPersonMatch.h"
#include "combat/WeaponBehaviour.h"
#include "platform/audio/AudioSource.h"
#include "platform/character/CharacterController.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Services.h"
#include "platform/input/PlayerInput.h"
#include "platform/physics/PhysicsScene.h"

namespace sf {
namespace {

// moveState holds kStand or kCrouch, while kDead is a value of the separate field state, so the
// two must not be compared with each other.
constexpr std::int32_t kStand = 1;
constexpr std::int32_t kCrouch = 2;
constexpr std::int32_t kDead = 100;

}  // namespace

// A controller set on this player wins over the registered one. The result is null when neither
// exists, so callers test it before use.
FirstPersonMatch* FirstPersonPlayer::Controller() const {
    if (scriptGameController) return scriptGameController;
    return Services::Has<FirstPersonMatch>() ? Services::Get<FirstPersonMatch>() : nullptr;
}

CombatMatch* FirstPersonPlayer::CombatController() {
    return Services::Has<CombatMatch>() ? Services::Get<CombatMatch>() : nullptr;
}

float FirstPersonPlayer::UpdateCurrentTurnSpeed() const {
    return const_cast<FirstPersonPlayer*>(this)->MovementFields().m_CurrentTurnSpeed;
}

void FirstPersonPlayer::SetUpdateCurrentTurnSpeed(float degreesPerSecond) {
    MovementFields().m_CurrentTurnSpeed = degreesPerSecond;
    if (scriptCurrWeapon) scriptCurrWeapon->SetRotateByX(degreesPerSecond);
}

void FirstPersonPlayer::HandleJoystick(Vector2 v) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) {
        LogError("FirstPersonPlayer::HandleJoystick: deflection is not finite, ignored");
        return;
    }
    Fields fields = MovementFields();
    fields.moveJoystick = v;
    const float speed = fields.moveState == kCrouch ? fields.moveSpreed * 0.5f : fields.moveSpreed;
    Vector3 movement = Body().transform().rotation() * Vector3{v.x * speed, 0, v.y * speed};
    movement.y = 0;
    fields.m_CurrentMovement = movement;
}

void FirstPersonPlayer::EndMoveJoyStick(std::int32_t) {
    Fields fields = MovementFields();
    fields.m_CurrentMovement = {};
    fields.moveJoystick = {};
}

void FirstPersonPlayer::StepMovement() {
    const Fields fields = MovementFields();
    if (!rigi) return;
    const Vector3 velocity = rigi->velocity();
    // No steering while falling fast or rising fast.
    if (velocity.y > -1 && velocity.y < 3)
        rigi->SetVelocity({fields.m_CurrentMovement.x, velocity.y, fields.m_CurrentMovement.z});
    // The body moves with this step's velocity, not the last one's.
    rigi->Step(Body().engine().time().fixedDeltaTime);
    FeedTransformView();
    // The test is on the squared speed, so the bob starts above roughly 0.32 units per second.
    // Each physics step adds 0.15 radians, which makes one full bob about 42 steps long.
    if (fields.m_CurrentMovement.SqrMagnitude() > 0.1f) {
        roadStepMove += 0.15f;
        if (WeaponOrder) WeaponOrder->SetLocalPosition({0, std::sin(roadStepMove) * 0.005f, 0});
    }
    UpdateFootsteps();
}

// Starting and stopping use different limits so the sound does not flicker near one speed. The
// horizontal value is squared: at speed 1.9 it is 3.61, which keeps running footsteps going but
// does not start them. Needs rigi, which StepMovement has checked.
void FirstPersonPlayer::UpdateFootsteps() {
    const Vector3 velocity = rigi->velocity();
    const float vertical = std::abs(velocity.y);
    const float horizontal = velocity.x * velocity.x + velocity.z * velocity.z;
    if (isFootStepPlaying) {
        if (vertical > 2.5f || horizontal < 3) StopFootsteps();
    } else if (vertical < 2 && horizontal > 4) {
        isFootStepPlaying = true;
        if (footStepAudio) footStepAudio->Play();
    }
}

void FirstPersonPlayer::StopFootsteps() {
    isFootStepPlaying = false;
    if (footStepAudio) footStepAudio->Stop();
}

void FirstPersonPlayer::Look(Vector2 degrees, float seconds) {
    if (!std::isfinite(degrees.x) || !std::isfinite(degrees.y)) return;
    Transform& body = Body().transform();
    if (degrees.x != 0) body.SetRotation(Quaternion::AngleAxis(degrees.x, Vector3::Up()) * body.rotation());
    // This runs for a zero yaw too; otherwise the weapon would keep the turn speed of the last
    // real turn. A zero duration gives 0 rather than a division by zero.
    SetUpdateCurrentTurnSpeed(seconds > 0 ? degrees.x / seconds : 0);
    if (playerCamera && degrees.y != 0) {
        // Positive pitch looks down; the turn is relative so a running camera kick is kept.
        const float pitch = std::clamp(cameraPitch - degrees.y, -kPitchLimit, kPitchLimit);
        playerCamera->SetLocalRotation(Quaternion::Euler(pitch - cameraPitch, 0, 0) *
                                       playerCamera->localRotation());
        cameraPitch = pitch;
    }
}

void FirstPersonPlayer::ChangeMoveState(std::int32_t newState) {
    if (newState != kStand && newState != kCrouch) {
        LogError("FirstPersonPlayer::ChangeMoveState: state " + std::to_string(newState) +
                 " is neither 1 (stand) nor 2 (crouch), ignored");
        return;
    }
    MovementFields().moveState = newState;
    // The running motion has to end first, or a quick crouch and stand would leave two routines
    // pulling the camera to different heights. The full way of 0.585 takes about 0.29 seconds.
    Body().StopCoroutine(cameraMotion);
    cameraMotion =
        Body().StartCoroutine(MoveCamera(newState == kCrouch ? kCrouchCameraHeight : kStandCameraHeight));
    SendToOthers("ChangeMoveState", {Value(newState)});
}

Routine FirstPersonPlayer::MoveCamera(float target) {
    // Clamped at the target, so the height does not depend on the frame time.
    while (playerCamera) {
        Vector3 position = playerCamera->localPosition();
        // Exact comparison of floats works here because the last step stores target itself through
        // max or min.
        if (position.y == target) break;
        const float step = kCameraSpeed * Body().engine().time().deltaTime;
        position.y =
            position.y > target ? std::max(target, position.y - step) : std::min(target, position.y + step);
        playerCamera->SetLocalPosition(position);
        co_await NextFrame();
    }
}

void FirstPersonPlayer::JumpUp() {
    if (FirstPersonMatch* match = Controller()) match->PlaySoundJumpEffect();
    const PhysicsScene* physics = PhysicsScene::Find(Body().engine());
    if (!physics || !rigi) return;
    const Transform& body = Body().transform();
    // The rays start 0.1 above the body's position and are 0.2 long, so they reach 0.1 below it.
    // One hit among the centre and the four points around it is enough, which still allows a jump
    // with the centre past an edge.
    const Vector3 origin = body.position() + Vector3::Up() * 0.1f;
    const Vector3 ahead = body.forward() * kGroundRayOffset;
    const Vector3 aside = body.right() * kGroundRayOffset;
    const Vector3 offsets[] = {Vector3::Zero(), ahead, -ahead, aside, -aside};
    const bool isOnGround = std::any_of(std::begin(offsets), std::end(offsets), [&](Vector3 offset) {
        return physics->Raycast(origin + offset, -Vector3::Up(), kGroundRayLength, kGroundLayerMask)
            .has_value();
    });
    if (!isOnGround) return;
    // From a level start the rise of 4.5 is above StepMovement's limit of 3, so the take-off's
    // horizontal velocity is not steered until the rise falls under that limit.
    rigi->AddVelocityChange({0, kJumpSpeed, 0});
    SendToOthers("ShowJumpUp", {});
}

// A refused press leaves the weapon not shooting, so ReadInput calls this again on later frames
// while the trigger is held, and fire begins once the grenade or the protection is over.
void FirstPersonPlayer::OnClickFire() {
    if (isUsingGrenade || IsProtected() || !scriptCurrWeapon) return;
    scriptCurrWeapon->SetIsShooting(true);
    MovementFields().isFire = true;
    scriptCurrWeapon->Fire();
}

void FirstPersonPlayer::OnReleaseFire() {
    if (scriptCurrWeapon) scriptCurrWeapon->SetIsShooting(false);
    MovementFields().isFire = false;
}

void FirstPersonPlayer::Fire() {
    if (scriptCurrWeapon) scriptCurrWeapon->Fire();
}

void FirstPersonPlayer::Reload() {
    if (scriptCurrWeapon) scriptCurrWeapon->Reload();
}

// Without a physics scene or a hit, the point kAimDistance straight ahead is returned, so a caller
// gets a usable target when aiming at open sky.
Vector3 FirstPersonPlayer::TargetPoint() const {
    const Transform& eye = playerCamera ? *playerCamera : Body().transform();
    const Vector3 origin = eye.position();
    const Vector3 forward = eye.forward();
    if (const PhysicsScene* physics = PhysicsScene::Find(Body().engine())) {
        if (const auto hit =
                physics->Raycast(origin, forward, kAimDistance, kShotLayerMask, QueryTriggers::Collide))
            return hit->point;
    }
    return origin + forward * kAimDistance;
}

void FirstPersonPlayer::ShakeCameraOnShot(CameraShake shake) {
    if (!playerCamera || !Body().gameObject().activeInHierarchy()) return;
    CombatRandom& random = CombatRandom::Shared();
    const auto sign = [&random] { return random.Range(0, 2) == 0 ? -1.0f : 1.0f; };
    const float range = shake.amount;
    const float rnd = std::max(shake.speed, 0.0f);
    // Pitch and yaw are drawn separately, each with its own sign. Amount 1 and speed 0.5 give a
    // turn of 1 to 1.5 degrees either way on each axis. Negative spreads count as 0.
    const Vector3 turn{(range + random.Range(0.0f, rnd)) * sign(), (range + random.Range(0.0f, rnd)) * sign(),
                       0};
    const float push = shake.decay + random.Range(0.0f, std::max(shake.minimum, 0.0f));
    Body().StartCoroutine(Shake(turn, push));
}

Routine FirstPersonPlayer::Shake(Vector3 turn, float push) {
    // Each move is undone by an opposite one, so the camera ends where it started.
    const Quaternion kick = Quaternion::Euler(turn);
    // Moves are relative to the camera's present pose, so Look and MoveCamera can change it during
    // the kick without being overwritten. With push 0.02 the z offset goes -0.02, 0, 0.02, 0 over
    // about 0.23 seconds.
    const auto apply = [this](float along, Quaternion rotation) {
        if (!playerCamera) return;
        Vector3 position = playerCamera->localPosition();
        position.z += along;
        playerCamera->SetLocalPosition(position);
        playerCamera->SetLocalRotation(rotation * playerCamera->localRotation());
    };
    apply(-push, kick);
    co_await WaitForSeconds(0.067f);
    apply(push, kick.Inverse());
    co_await WaitForSeconds(0.067f);
    apply(push, kick.Inverse());
    co_await WaitForSeconds(0.099f);
    apply(-push, kick);
}

void FirstPersonPlayer::ReadInput() {
    // The player's own source first, else the one the running client registered.
    PlayerInput* source =
        input ? input : (Services::Has<PlayerInput>() ? Services::Get<PlayerInput>() : nullptr);
    // A paused world takes no commands, and its pointer is free for the pause panel.
    if (!source || Body().engine().time().timeScale == 0) return;
    const PlayerInputFrame frame = source->ReadFrame();
    // Stays set until TakePauseRequest collects it. It is read ahead of the death check, so a dead
    // player can still ask for a pause.
    if (frame.isPausePressed) isPauseAsked = true;
    Fields fields = MovementFields();
    if (fields.state == kDead) {
        // A dead player takes no more commands and stops where it fell.
        if (wasMoving) EndMoveJoyStick(0);
        if (wasFireHeld) OnReleaseFire();
        wasMoving = wasFireHeld = false;
        return;
    }
    // The turn comes before the joystick so that HandleJoystick uses this frame's heading, not the
    // previous one.
    Look(frame.look, Body().engine().time().deltaTime);
    const bool isMoving = frame.move.x != 0 || frame.move.y != 0;
    if (isMoving) {
        HandleJoystick(frame.move);
    } else if (wasMoving) {
        // Sent only on the frame the stick returns to rest. Sending it on every idle frame would
        // cancel movement given directly through HandleJoystick.
        EndMoveJoyStick(0);
    }
    wasMoving = isMoving;
    // Acts on a change only, since each call restarts the camera motion and sends a remote call.
    if (frame.isCrouchHeld != wasCrouchHeld) ChangeMoveState(frame.isCrouchHeld ? kCrouch : kStand);
    wasCrouchHeld = frame.isCrouchHeld;
    if (frame.switchSlot != PlayerInputFrame::kNoSlot) UseWeapon(frame.switchSlot);
    if (frame.isReloadPressed) Reload();
    if (frame.isZoomPressed && scriptCurrWeapon) {
        if (scriptCurrWeapon->isZoomIn) {
            scriptCurrWeapon->Unzoom();
        } else {
            scriptCurrWeapon->Zoom();
        }
    }
    if (frame.isGrenadePressed) UseGrenade();
    if (frame.isJumpPressed) JumpUp();
    // A held trigger keeps the weapon in hand shooting, also one brought up while held.
    if (frame.isFireHeld && !(scriptCurrWeapon && scriptCurrWeapon->IsShooting())) {
        OnClickFire();
    } else if (!frame.isFireHeld && wasFireHeld) {
        OnReleaseFire();
    }
    wasFireHeld = frame.isFireHeld;
}

}  // namespace sf
