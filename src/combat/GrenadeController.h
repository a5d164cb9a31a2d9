// The grenade the local player throws: it flies under physics for 2 s, then
// explodes with its sound and effect, hurts the bodies within `range` on the
// hit-volume layer, and is removed 4 s later. Only the thrower's device runs
// it; the other devices see a TPSGrenadeController.
//   GrenadeController         online: each body named "EnemyBody" gets "GetShot"
//                             with 2 x damage / max(d, 0.1); chickens in range die
//                             here only, with the flag effect
//   GrenadeOfflineController  offline: each zombie body in range takes 500 (hit kind 4)
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Component.h"

namespace sf {

class AudioSource;
class GameObject;

class GrenadeController : public Component {
public:
    static constexpr float kFuseSeconds = 2.0f;
    static constexpr float kEffectSeconds = 3.0f;
    static constexpr float kRemoveSeconds = 4.0f;
    static constexpr float kClosestDistance = 0.1f;
    static constexpr const char* kBodyName = "EnemyBody";

    GameObject* model = nullptr;
    std::string expEffectTemplate;  // resource path of the explosion effect
    AudioSource* soundEffect = nullptr;
    float range;
    std::int32_t playerId = 0;  // the thrower
    std::int32_t damage = 0;

    GrenadeController() : GrenadeController(true) {}

    std::int32_t Damage() const { return damage; }
    void SetDamage(std::int32_t value) { damage = value; }
    std::int32_t PlayerId() const { return playerId; }
    void SetPlayerId(std::int32_t value) { playerId = value; }

    // The online blast damage at a distance: 2 x damage / max(d, 0.1), rounded
    // to the nearest integer with halves to even, held within int32.
    static std::int32_t BlastDamage(std::int32_t damage, float distance);

    void Explosion();

    void Start() override;

protected:
    explicit GrenadeController(bool isOnline) : range(isOnline ? 7.0f : 5.0f), isOnline(isOnline) {}

private:
    void HurtOnline(GameObject& touched, float distance);
    void HurtOffline(GameObject& touched);
    void KillChicken(GameObject& chicken);

    const bool isOnline;
    bool hasExploded = false;
};

class GrenadeOfflineController : public GrenadeController {
public:
    static constexpr std::int32_t kOfflineDamage = 500;

    GrenadeOfflineController() : GrenadeController(false) {}
};

}  // namespace sf
