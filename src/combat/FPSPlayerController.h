// The local player's own body in an online match, as far as the combatant
// model goes: spawn protection for 3 s, the HUD hit-point bar, the screen blood
// when hurt, and the owner's death (killed panel, buffered calls removed,
// "DestroyOnNetwork" to the others, body gone 0.2 s later). Movement, weapons
// and controls of the first-person player build on this.
#pragma once

#include "combat/BasePlayerController.h"

namespace sf {

class AudioSource;
class Image;

class FPSPlayerController : public BasePlayerController {
public:
    static constexpr float kSpawnProtectionSeconds = 3.0f;
    static constexpr float kDestroyDelaySeconds = 0.2f;

    // The HUD's hit-point bar and the footstep sound; either may be absent.
    Image* hpBar = nullptr;
    AudioSource* footstepSound = nullptr;

    void Start() override;

    void Die(std::int32_t enemyId) override;
    void UpdateHP() override;
    void UpdateHpValue(std::int32_t hpValue) override;
    void ShowBlootEffect(std::int32_t enemyId) override;

    // Leaves the match: the death sequence without the killed panel, killer 0.
    void RemoveFromNetwork();

private:
    void LeaveNetwork(std::int32_t enemyId);
};

}  // namespace sf
