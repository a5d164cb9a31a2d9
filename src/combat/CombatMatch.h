// What the combatants and weapons ask of the running match controller: kill and
// death bookkeeping, the HUD's blood overlay and magazine counts, and the shot
// effects. GameController (online) and GameOfflineController (offline) provide
// it; the live one is registered in Services. Combat code never sees either
// controller, so it builds and tests without them.
#pragma once

#include <cstdint>
#include <string>

#include "base/Math.h"

namespace sf {

class ShotEffects;

class CombatMatch {
public:
    virtual ~CombatMatch() = default;

    // The local player's current player id (0 while it has no body).
    virtual std::int32_t GetPlayerId() const = 0;
    // Screen blood and the marker toward the attacker.
    virtual void ShowBloodSplatterEffect(bool autoHide, std::int32_t enemyId) = 0;
    // Death camera, death count, killed panel and respawn countdown.
    virtual void ShowPanelKilled(std::int32_t enemyId, Vector3 position, Vector3 forward) = 0;
    virtual void PlaySoundEnemyDie(Vector3 headPosition, std::int32_t characterId) = 0;
    // Drops the player from the room list and the minimap.
    virtual void RemoveEnemyDie(std::int32_t playerId) = 0;
    virtual void ShowEnemyDieEff(Vector3 headPosition, const std::string& playerName) = 0;
    // This device's player made a kill.
    virtual void IncreateNumberEnemyKilled() = 0;
    // This device's player made a head-shot kill (the kill itself is counted apart).
    virtual void IncreateNumberHeadShot() = 0;
    // Magazine and reserve of weapon kind 1, 2 or 4, kept for the whole match.
    virtual void UpdateBulletLeft(std::int32_t type, std::int32_t left, std::int32_t capacity) = 0;
    virtual ShotEffects& Effects() = 0;
};

}  // namespace sf
