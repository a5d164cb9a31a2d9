// The test scene of the combat tests, built in code: an engine, the network,
// a match controller that records what combat asks of it, effect templates that
// make named objects, boxes with surface tags and target bodies with body and
// head colliders on the hit-volume layer.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "combat/CatalogueCombatProfile.h"
#include "combat/CombatMatch.h"
#include "combat/CombatRandom.h"
#include "combat/InProcessCombatNetwork.h"
#include "combat/ShotEffects.h"
#include "combat/TPSPlayerController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Services.h"
#include "session/ItemCatalogue.h"

namespace sf::test {

struct RecordingMatch : CombatMatch {
    explicit RecordingMatch(Engine& engine) : effects(engine) {}

    std::int32_t GetPlayerId() const override { return localPlayerId; }
    void ShowBloodSplatterEffect(bool, std::int32_t enemyId) override { bloodSplatters.push_back(enemyId); }
    void ShowPanelKilled(std::int32_t enemyId, Vector3, Vector3) override { killedPanels.push_back(enemyId); }
    void PlaySoundEnemyDie(Vector3, std::int32_t) override { ++dieSounds; }
    void RemoveEnemyDie(std::int32_t playerId) override { removedPlayers.push_back(playerId); }
    void ShowEnemyDieEff(Vector3, const std::string& name) override { killEffects.push_back(name); }
    void IncreateNumberEnemyKilled() override { ++kills; }
    void IncreateNumberHeadShot() override { ++headShots; }
    void UpdateBulletLeft(std::int32_t type, std::int32_t left, std::int32_t capacity) override {
        bulletLeft[type] = {left, capacity};
    }
    ShotEffects& Effects() override { return effects; }

    ShotEffects effects;
    std::int32_t localPlayerId = 0;
    std::vector<std::int32_t> bloodSplatters, killedPanels, removedPlayers;
    std::vector<std::string> killEffects;
    int dieSounds = 0, kills = 0, headShots = 0;
    std::map<std::int32_t, std::pair<std::int32_t, std::int32_t>> bulletLeft;
};

class CombatScene {
public:
    static constexpr float kFrame = 0.02f;

    CombatScene();
    ~CombatScene();

    // Runs frames of kFrame for `seconds`.
    void Run(float seconds) { engine.RunFor(seconds, kFrame); }
    // How many live objects carry the name (effect objects are named after their template).
    int Count(const std::string& name) const;

    // A remote body whose feet stand at `feet`, facing -z: a capsule body collider
    // ("Enemy") on the root and a sphere head collider ("EnemyHead") 1.75 up, both
    // triggers on layer 9. Spawn protection has ended when it is returned.
    TPSPlayerController& AddRemoteBody(std::int32_t viewId, Vector3 feet, std::int32_t hpMax);
    // A static box on the ground layer (10) with the tag.
    GameObject& AddBox(const std::string& tag, Vector3 center, Vector3 halfExtents, int layer = 10);

    Engine engine;
    InProcessCombatNetwork network;
    RecordingMatch match{engine};
    ItemCatalogue catalogue;
    CatalogueCombatProfile profile{catalogue};

private:
    ScopedService<CombatNetwork> networkService{&network};
    ScopedService<CombatMatch> matchService{&match};
    ScopedService<CombatProfile> profileService{&profile};
};

}  // namespace sf::test
