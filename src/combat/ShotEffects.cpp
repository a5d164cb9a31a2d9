/*
 * Shots and hits become short-lived engine objects here. A draw call picks a template, a rotation
 * and a lifetime, drops the effect if it is too far from the camera, and hands the rest to Spawn,
 * which builds the object and schedules its removal. Bullets and shells then get their motion from
 * the object Spawn returns, so they must cope with null. The templates, the camera and the blood
 * setting are shared state that has to be filled in before the draws that depend on it.
 */
#include "combat/ShotEffects.h"

#include <cmath>

#include "combat/CombatProfile.h"
#include "combat/CombatRandom.h"
#include "platform/animation/Animator.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Services.h"
#include "platform/physics/Rigidbody.h"

namespace sf {
namespace {

// The shortest rotation that turns `from` onto `to` (both non-zero).
Quaternion FromToRotation(Vector3 from, Vector3 to) {
    // Right (1,0,0) onto up (0,1,0) has cosine 0 and axis (0,0,1), so the result is 90 degrees
    // about z. A vector with no direction gives the identity.
    const Vector3 a = from.Normalized();
    const Vector3 b = to.Normalized();
    if (a.SqrMagnitude() == 0 || b.SqrMagnitude() == 0) return Quaternion::Identity();
    // Rounding can push the product of two unit vectors just past 1, where acos gives NaN; the
    // clamp prevents that.
    const float cosine = std::clamp(Dot(a, b), -1.0f, 1.0f);
    Vector3 axis = Cross(a, b);
    // Parallel vectors have no cross product to use as an axis. The sign of the cosine tells the
    // same direction, which needs no turn, from the opposite one, which needs 180 degrees.
    if (axis.SqrMagnitude() < 1e-12f) {
        if (cosine > 0) return Quaternion::Identity();
        // Opposite: any axis at right angles to `from` will do.
        axis = Cross(a, Vector3::Up());
        // A vertical `from` is parallel to up as well, so the forward axis takes its place.
        if (axis.SqrMagnitude() < 1e-12f) axis = Cross(a, Vector3::Forward());
    }
    return Quaternion::AngleAxis(std::acos(cosine) * kRadiansToDegrees, axis);
}

}  // namespace

void ShotEffects::LoadBloodSetting() {
    if (!Services::Has<CombatProfile>()) {
        LogError("ShotEffects::LoadBloodSetting: no player profile; blood setting unchanged");
        return;
    }
    // The number is stored as it comes; DrawBlood treats anything but 1 and 2 as no blood.
    showBloodEffect = Services::Get<CombatProfile>()->SettingBloodEffect();
}

bool ShotEffects::IsBeyond(Vector3 pos, float distance) const {
    // Squares are compared to spare a square root. Exactly at the limit still counts as near: at
    // 12 units, 144 > 144 is false. A NaN position also compares false and is left for Spawn to
    // refuse.
    return camera && (pos - camera->position()).SqrMagnitude() > distance * distance;
}

GameObject* ShotEffects::Spawn(const ObjectTemplate& effect, const char* name, Vector3 pos,
                               Quaternion rotation, float lifetime) {
    if (!pos.IsFinite() || !rotation.IsFinite()) {
        LogError(std::string("ShotEffects: ") + name + " refused at a position that is not finite");
        return nullptr;
    }
    if (!effect) {
        // insert reports true only for a new name, so a missing template is logged once per name
        // and not on every shot.
        if (reportedMissing.insert(name).second)
            LogWarning(std::string("ShotEffects: no template for ") + name);
        return nullptr;
    }
    GameObject* spawned = engine.Instantiate(effect, pos, rotation);
    if (!spawned) return nullptr;
    spawned->SetActive(true);
    // Removal is scheduled at once, so callers need not keep track of the object; they use the
    // pointer only to set it moving.
    engine.Destroy(*spawned, lifetime);
    return spawned;
}

Vector3 ShotEffects::LaunchBullet(const ObjectTemplate& bullet, const char* name, Vector3 pos, Vector3 fwd,
                                  float speed, Vector3 acc) {
    // Turned about the bullet's own axes, after pointing it along `fwd`.
    const Quaternion rotation = Quaternion::LookRotation(fwd) * Quaternion::Euler(acc);
    // The direction is worked out before anything is spawned, because the caller needs it even
    // when no bullet can be shown.
    const Vector3 forward = rotation.Forward();
    if (!std::isfinite(speed)) {
        LogError("ShotEffects: bullet speed is not finite");
        return forward;
    }
    if (GameObject* spawned = Spawn(bullet, name, pos, rotation, kBulletLifetime)) {
        // The speed is applied along the turned direction, not along `fwd`; a bullet without a
        // Rigidbody is given no velocity.
        if (auto* body = spawned->GetComponent<Rigidbody>()) body->SetVelocity(forward * speed);
    }
    return forward;
}

Vector3 ShotEffects::DrawbBulletFPS(Vector3 pos, Vector3 fwd, float speed, Vector3 acc) {
    return LaunchBullet(templates.ownShotBullet, "the own-shot bullet", pos, fwd, speed, acc);
}

Vector3 ShotEffects::DrawbBulletTPS(Vector3 pos, Vector3 fwd, float speed, Vector3 acc) {
    return LaunchBullet(templates.otherShotBullet, "the other-shot bullet", pos, fwd, speed, acc);
}

void ShotEffects::DrawBulletMuzzleEffect(Vector3 pos, Vector3 normal) {
    // The crosshair reacts before the flash is spawned, so a missing flash template does not stop
    // it.
    if (CrossHairAni) CrossHairAni->SetTrigger("IsFire");
    Spawn(templates.BulletMuzzleEffect, "BulletMuzzleEffect", pos, Quaternion::LookRotation(normal),
          kMuzzleLifetime);
}

void ShotEffects::DrawTPSBulletMuzzleEffect(Vector3 pos, Vector3 normal) {
    if (IsBeyond(pos, kMuzzleCullDistance)) return;
    Spawn(templates.TPSBulletMuzzleEffect, "TPSBulletMuzzleEffect", pos, Quaternion::LookRotation(normal),
          kMuzzleLifetime);
}

void ShotEffects::ThrowShell(const ObjectTemplate& shell, const char* name, Vector3 pos, Vector3 normal) {
    // The shell's own right axis is laid along `normal`, so the relative pushes along Right below
    // act in that same direction.
    GameObject* spawned = Spawn(shell, name, pos, FromToRotation(Vector3::Right(), normal), kShellLifetime);
    if (!spawned) return;
    auto* body = spawned->GetComponent<Rigidbody>();
    if (!body) return;
    CombatRandom& random = CombatRandom::Shared();
    // The velocity is set first because setting it replaces what is there, while the pushes add to
    // it. With a unit normal, the shell leaves at 0.5 to 1 along it, plus another 0.5 to 1 from
    // the push to the right.
    body->SetVelocity(normal * random.Range(0.5f, 1.0f));
    body->AddRelativeForce(Vector3::Up() * random.Range(1.5f, 2.0f), ForceMode::VelocityChange);
    body->AddRelativeForce(Vector3::Right() * random.Range(0.5f, 1.0f), ForceMode::VelocityChange);
    body->AddRelativeTorque(Vector3::Up() * random.Range(15.0f, 20.0f), ForceMode::Impulse);
    body->AddRelativeTorque(Vector3::Right() * random.Range(20.0f, 25.0f), ForceMode::Impulse);
}

void ShotEffects::DrawShellBulletEffect(Vector3 pos, Vector3 normal) {
    ThrowShell(templates.ShellBulletEffect, "ShellBulletEffect", pos, normal);
}

void ShotEffects::DrawShellBulletShortGunEffect(Vector3 pos, Vector3 normal) {
    ThrowShell(templates.ShellBulletShortGunEffect, "ShellBulletShortGunEffect", pos, normal);
}

void ShotEffects::DrawBlood(const ObjectTemplate& full, const char* name, float fullLifetime, Vector3 pos,
                            Vector3 normal, bool isLocal) {
    // With blood off, nothing is spawned and no missing template is logged. Setting 1 uses the
    // same small effect for hits, body shots and headshots; `full`, its name and its lifetime
    // matter only for setting 2.
    if (showBloodEffect != 1 && showBloodEffect != 2) return;
    // At 16 units from the camera another player's hit is dropped (256 > 225), while the local
    // player's own is drawn.
    if (!isLocal && IsBeyond(pos, kBloodCullDistance)) return;
    const Quaternion rotation = Quaternion::LookRotation(normal);
    if (showBloodEffect == 1) {
        Spawn(templates.BloodEffectsSmall, "BloodEffectsSmall", pos, rotation, kSmallBloodLifetime);
    } else {
        Spawn(full, name, pos, rotation, fullLifetime);
    }
}

void ShotEffects::DrawBloodEffectHit(Vector3 pos, Vector3 normal, bool isLocal) {
    DrawBlood(templates.BloodEffectsHit, "BloodEffectsHit", kHitBloodLifetime, pos, normal, isLocal);
}

void ShotEffects::DrawBloodEffect(Vector3 pos, Vector3 normal, bool isLocal) {
    DrawBlood(templates.BloodEffectsBody, "BloodEffectsBody", kBodyBloodLifetime, pos, normal, isLocal);
}

void ShotEffects::DrawBloodEffectHeadshot(Vector3 pos, Vector3 normal, bool isLocal) {
    DrawBlood(templates.BloodEffectsHeadshot, "BloodEffectsHeadshot", kBodyBloodLifetime, pos, normal,
              isLocal);
}

void ShotEffects::DrawSurfaceHitEffect(Surface surface, Vector3 pos, Vector3 normal, bool isLocal) {
    if (!isLocal && IsBeyond(pos, kSurfaceCullDistance)) return;
    static const char* const kNames[][2] = {
        {"GroundHitEffect", "GroundDecalEffect"}, {"WoodHitEffect", "WoodDecalEffect"},
        {"MetalHitEffect", "MetalDecalEffect"},   {"BrickWallHitEffect", "BrickWallDecalEffect"},
        {"GlassHitEffect", "GlassDecalEffect"},   {"SandHitEffect", "SandDecalEffect"},
        {"RubbyHitEffect", "RubbyDecalEffect"},
    };
    // The enum value indexes the name table, so its rows must keep the order of Surface: Brick is
    // 3 and finds "BrickWallHitEffect". A new surface needs a row in the same place. The names
    // serve Spawn's log messages; the objects come from the templates.
    const auto index = static_cast<std::size_t>(surface);
    const SurfaceEffects& effects = templates.Of(surface);
    Spawn(effects.hit, kNames[index][0], pos, Quaternion::LookRotation(normal), kSurfaceHitLifetime);
    // The mark looks into the surface and the burst looks out of it, hence the opposite normals.
    Spawn(effects.decal, kNames[index][1], pos, Quaternion::LookRotation(-normal), kDecalLifetime);
}

void ShotEffects::DrawGroundHitEffect(Vector3 pos, Vector3 normal, bool isLocal) {
    DrawSurfaceHitEffect(Surface::Ground, pos, normal, isLocal);
}
void ShotEffects::DrawWoodHitEffect(Vector3 pos, Vector3 normal, bool isLocal) {
    DrawSurfaceHitEffect(Surface::Wood, pos, normal, isLocal);
}
void ShotEffects::DrawMetalHitEffect(Vector3 pos, Vector3 normal, bool isLocal) {
    DrawSurfaceHitEffect(Surface::Metal, pos, normal, isLocal);
}
void ShotEffects::DrawBrickHitEffect(Vector3 pos, Vector3 normal, bool isLocal) {
    DrawSurfaceHitEffect(Surface::Brick, pos, normal, isLocal);
}
void ShotEffects::DrawGlassHitEffect(Vector3 pos, Vector3 normal, bool isLocal) {
    DrawSurfaceHitEffect(Surface::Glass, pos, normal, isLocal);
}
void ShotEffects::DrawSandHitEffect(Vector3 pos, Vector3 normal, bool isLocal) {
    DrawSurfaceHitEffect(Surface::Sand, pos, normal, isLocal);
}
void ShotEffects::DrawRubbyHitEffect(Vector3 pos, Vector3 normal, bool isLocal) {
    DrawSurfaceHitEffect(Surface::Rubby, pos, normal, isLocal);
}

// The normal is ignored: the burst keeps the identity rotation, and no distance check applies to
// it.
void ShotEffects::DrawFlagEffect(Vector3 pos, Vector3) {
    Spawn(templates.FlagEffect, "FlagEffect", pos, Quaternion::Identity(), kFlagLifetime);
}

}  // namespace sf
