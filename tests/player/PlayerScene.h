// The first-person player's test rig: the walkable map, the network, a match
// controller that records what the player asks of it, a profile with the
// equipped and owned items, weapon templates for every slot (online and
// offline) and a scripted input, all on the virtual clock.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "WalkableScene.h"
#include "combat/CatalogueCombatProfile.h"
#include "combat/CombatMatch.h"
#include "combat/FirstPersonMatch.h"
#include "combat/FirstPersonOfflineMatch.h"
#include "combat/FirstPersonProfile.h"
#include "combat/InProcessCombatNetwork.h"
#include "combat/ShotEffects.h"
#include "combat/WeaponBehaviour.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Services.h"
#include "platform/input/ScriptedPlayerInput.h"
#include "session/ItemCatalogue.h"

namespace sf {
class FPSPlayerController;
class FPSPlayerOfflineController;
class Image;
}  // namespace sf

namespace sf::test {

// One object implements all three match interfaces, so online and offline players record into the
// same fields, which the tests then read directly.
struct PlayerMatch : CombatMatch, FirstPersonMatch, FirstPersonOfflineMatch {
    explicit PlayerMatch(Engine& engine) : effects(engine) {}

    std::int32_t GetPlayerId() const override { return 0; }
    // Ids are kept in call order with repeats, so the length of the list is also the number of
    // calls.
    void ShowBloodSplatterEffect(bool, std::int32_t enemyId) override { bloodSplatters.push_back(enemyId); }
    void ShowPanelKilled(std::int32_t enemyId, Vector3, Vector3) override { killedPanels.push_back(enemyId); }
    void PlaySoundEnemyDie(Vector3, std::int32_t) override {}
    void RemoveEnemyDie(std::int32_t) override {}
    void ShowEnemyDieEff(Vector3, const std::string&) override {}
    void IncreateNumberEnemyKilled() override {}
    void IncreateNumberHeadShot() override {}
    // Keeps just the latest report for each type; an earlier one is overwritten.
    void UpdateBulletLeft(std::int32_t type, std::int32_t left, std::int32_t capacity) override {
        bulletLeft[type] = {left, capacity};
    }
    ShotEffects& Effects() override { return effects; }

    bool IsBulletInit() const override { return isBulletInit; }
    void SetIsBulletInit(bool isInit) override { isBulletInit = isInit; }
    // A type that was never reported gives a default BulletCount. The lookup uses find, so asking
    // does not add an entry.
    BulletCount GetBulletLeft(std::int32_t type) const override {
        const auto found = bulletLeft.find(type);
        return found == bulletLeft.end() ? BulletCount{} : found->second;
    }
    void HideSniperMode() override { isSniperMode = false; }
    void ShowSniperMode() override { isSniperMode = true; }
    void HideCrossHair() override { ++crossHairHides; }
    void useGrenade() override { ++grenadeCooldowns; }
    void PlaySoundJumpEffect() override { ++jumpSounds; }
    void PlaySoundHitItemEffect() override { ++pickupSounds; }

    void ShowPlayerDie(std::int32_t enemyId, Vector3, Vector3) override { playerDeaths.push_back(enemyId); }
    // Feeds the same list as the overload without a position, so a test sees one combined sequence
    // whichever of them was called.
    void ShowBloodSplatterEffect(bool, std::int32_t enemyId, Vector3) override {
        bloodSplatters.push_back(enemyId);
    }
    void DecreaseRestoreBulletNumber() override { ++ammunitionBoxesUsed; }

    ShotEffects effects;
    std::map<std::int32_t, BulletCount> bulletLeft;
    bool isBulletInit = false;
    // Starts true, so a false value shows that HideSniperMode was called.
    bool isSniperMode = true;
    int crossHairHides = 0, grenadeCooldowns = 0, jumpSounds = 0, pickupSounds = 0, ammunitionBoxesUsed = 0;
    std::vector<std::int32_t> bloodSplatters, killedPanels, playerDeaths;
};

struct PlayerProfile : FirstPersonProfile {
    // A slot outside 0 to 4 makes at() throw std::out_of_range unless the test has added it to the
    // map. The flag is ignored.
    std::int32_t ItemIdInUse(std::int32_t slot, bool) const override { return equipped.at(slot); }
    bool CheckItemHave(std::int32_t itemId) const override { return owned.count(itemId) != 0; }
    bool CheckItemExistedInDb(std::int32_t itemId) const override;
    std::int32_t LevelSpeed() const override { return levelSpeed; }

    // Set by the PlayerScene constructor to the scene's own catalogue; not owned here.
    const ItemCatalogue* catalogue = nullptr;
    // Maps slot to item id. These ids must have a catalogue record and templates in PlayerScene,
    // as the default ones do.
    std::map<std::int32_t, std::int32_t> equipped{{0, 2101}, {1, 1101}, {2, 1201}, {3, 1301}, {4, 1401}};
    // Also holds 1102 and 1202, which are owned but not equipped by default.
    std::set<std::int32_t> owned{1101, 1102, 1201, 1202, 1301, 1401, 2101};
    std::int32_t levelSpeed = 100;
};

// The melee weapon and grenade of the tests: they count their commands.
struct CountingWeapon : WeaponBehaviour {
    CountingWeapon(std::int32_t id, std::int32_t type) : WeaponBehaviour(id, type) {}
    // Does not call the base version, so a command raises the count and does nothing else.
    void Fire() override { ++fires; }
    int fires = 0;
};

// Declaration order is part of the design. Members are built from top to bottom and destroyed in
// reverse, so an object has to stand below whatever it refers to.
class PlayerScene {
public:
    // In seconds, which makes 50 frames per virtual second.
    static constexpr float kFrame = 0.02f;
    static constexpr std::int32_t kPlayerId = 1001;
    static constexpr std::int32_t kRifleMagazine = 30;
    static constexpr std::int32_t kRifleReserve = 90;

    PlayerScene();
    ~PlayerScene();

    void Run(float seconds) { engine.RunFor(seconds, kFrame); }
    // An online body standing at `foot`, facing +z, driven by `input`; started.
    FPSPlayerController& SpawnOnline(Vector3 foot, std::int32_t playerId = kPlayerId);
    FPSPlayerOfflineController& SpawnOffline(Vector3 foot);
    // Cast to int so that tests can compare it with plain integer literals without mixing signed
    // and unsigned.
    int Sent(const std::string& name) const { return static_cast<int>(network.SentNamed(name).size()); }

    // Must stay first: map and match take a reference to it while they are being constructed, and
    // it has to outlive them.
    Engine engine;
    WalkableScene map{engine};
    InProcessCombatNetwork network;
    PlayerMatch match{engine};
    ItemCatalogue catalogue;
    CatalogueCombatProfile combatProfile{catalogue};
    PlayerProfile profile;
    ScriptedPlayerInput input;
    // Null until the constructor body creates the bar; the component belongs to a game object in
    // the engine.
    Image* hpBar = nullptr;

private:
    GameObject& MakeBody(const std::string& name, Vector3 foot);
    // A body with the player component wired to the scene's camera, input and HP bar.
    template <class Player>
    Player* AddPlayer(const std::string& name, Vector3 foot);
    // The service registrations come last, so they are destroyed before the objects they point to.
    // The same match is registered under three interfaces, so a player reaches one recorder
    // through each of them.
    ScopedService<CombatNetwork> networkService{&network};
    ScopedService<CombatMatch> matchService{&match};
    ScopedService<FirstPersonMatch> firstPersonService{&match};
    ScopedService<FirstPersonOfflineMatch> offlineService{&match};
    ScopedService<CombatProfile> combatProfileService{&combatProfile};
    ScopedService<FirstPersonProfile> profileService{&profile};
};

}  // namespace sf::test
