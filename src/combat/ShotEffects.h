// The effect operations of shots and hits, held by the match controller (one
// set per match scene): visual bullets, muzzle flashes, cases, blood by the
// player's setting, surface bursts and marks, the flag burst. Every effect is a
// short-lived object with a fixed lifetime. Effects of other players' shots are
// skipped beyond a distance from the camera (muzzle 12, blood 15, surface 20);
// those of the local player's own shots never are.
#pragma once

#include <set>
#include <string>

#include "combat/EffectTemplates.h"
#include "base/Math.h"

namespace sf {

class Animator;
class Engine;
class GameObject;
class Transform;

class ShotEffects {
public:
    static constexpr float kBulletLifetime = 2.0f;
    static constexpr float kMuzzleLifetime = 2.0f;
    static constexpr float kSmallBloodLifetime = 1.5f;
    static constexpr float kHitBloodLifetime = 2.0f;
    static constexpr float kBodyBloodLifetime = 6.0f;
    static constexpr float kSurfaceHitLifetime = 2.5f;
    static constexpr float kDecalLifetime = 5.0f;
    static constexpr float kShellLifetime = 1.0f;
    static constexpr float kFlagLifetime = 2.0f;
    static constexpr float kMuzzleCullDistance = 12.0f;
    static constexpr float kBloodCullDistance = 15.0f;
    static constexpr float kSurfaceCullDistance = 20.0f;

    explicit ShotEffects(Engine& engine) : engine(engine) {}

    EffectTemplates templates;
    Animator* CrossHairAni = nullptr;
    // The camera that culls other players' effects; without one nothing is culled.
    Transform* camera = nullptr;
    // 1 reduced blood, 2 full blood, any other value no blood.
    int showBloodEffect = 2;
    // Reads showBloodEffect from the player's setting (at match start and when
    // the in-match settings close).
    void LoadBloodSetting();

    // Launches a visual bullet along `fwd` turned by the Euler angles `acc`, and
    // returns its forward vector (the line the shot's ray follows).
    Vector3 DrawbBulletFPS(Vector3 pos, Vector3 fwd, float speed, Vector3 acc);
    Vector3 DrawbBulletTPS(Vector3 pos, Vector3 fwd, float speed, Vector3 acc);
    void DrawBulletMuzzleEffect(Vector3 pos, Vector3 normal);
    void DrawTPSBulletMuzzleEffect(Vector3 pos, Vector3 normal);
    void DrawShellBulletEffect(Vector3 pos, Vector3 normal);
    void DrawShellBulletShortGunEffect(Vector3 pos, Vector3 normal);
    void DrawBloodEffectHit(Vector3 pos, Vector3 normal, bool isLocal);
    void DrawBloodEffect(Vector3 pos, Vector3 normal, bool isLocal);
    void DrawBloodEffectHeadshot(Vector3 pos, Vector3 normal, bool isLocal);
    void DrawSurfaceHitEffect(Surface surface, Vector3 pos, Vector3 normal, bool isLocal);
    void DrawGroundHitEffect(Vector3 pos, Vector3 normal, bool isLocal);
    void DrawWoodHitEffect(Vector3 pos, Vector3 normal, bool isLocal);
    void DrawMetalHitEffect(Vector3 pos, Vector3 normal, bool isLocal);
    void DrawBrickHitEffect(Vector3 pos, Vector3 normal, bool isLocal);
    void DrawGlassHitEffect(Vector3 pos, Vector3 normal, bool isLocal);
    void DrawSandHitEffect(Vector3 pos, Vector3 normal, bool isLocal);
    void DrawRubbyHitEffect(Vector3 pos, Vector3 normal, bool isLocal);
    void DrawFlagEffect(Vector3 pos, Vector3 normal);

private:
    Vector3 LaunchBullet(const ObjectTemplate& bullet, const char* name, Vector3 pos, Vector3 fwd,
                         float speed, Vector3 acc);
    void ThrowShell(const ObjectTemplate& shell, const char* name, Vector3 pos, Vector3 normal);
    void DrawBlood(const ObjectTemplate& full, const char* name, float fullLifetime, Vector3 pos,
                   Vector3 normal, bool isLocal);
    // Builds the template at a pose and removes it after `lifetime`; null when the template is empty.
    GameObject* Spawn(const ObjectTemplate& effect, const char* name, Vector3 pos, Quaternion rotation,
                      float lifetime);
    bool IsBeyond(Vector3 pos, float distance) const;

    Engine& engine;
    std::set<std::string> reportedMissing;
};

}  // namespace sf
