// Runs one offline mission in a zombie map scene: reads the mission record of
// GameMaster.CurrMissionid, places the offline player at the mission's start,
// sends the zombies in waves (a wave tops the map up from below MaxZombieOnMap-2
// alive to at most MaxZombieOnMap, one zombie every 2 s on distinct spawn points),
// lays an ammunition box every 40-60 s, and ends in a clear (every zombie dead:
// stars, rewards, unlocking, best score) or a loss (the player died). Clear and
// loss act only while the mission runs. HUD panels and texts are found by name
// when the scene has them; missing ones are logged once and skipped.
// It is the match controller the combat code reaches (CombatMatch,
// FirstPersonMatch, FirstPersonOfflineMatch) and the zombies' EnemyMatch.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "combat/CombatMatch.h"
#include "combat/FirstPersonMatch.h"
#include "combat/FirstPersonOfflineMatch.h"
#include "offline/EnemyMatch.h"
#include "offline/MissionInfo.h"
#include "platform/engine/Component.h"
#include "platform/engine/ObjectRef.h"

namespace sf {

class AudioSource;
class FPSPlayerOfflineController;
class ShotEffects;

class GameOfflineController : public Component,
                              public CombatMatch,
                              public FirstPersonMatch,
                              public FirstPersonOfflineMatch,
                              public EnemyMatch {
public:
    static constexpr std::int32_t kStatusPlaying = 0;
    static constexpr std::int32_t kStatusEnded = 100;
    static constexpr std::int32_t kOfflineEnemyId = 1;
    static constexpr float kWaveCheckSeconds = 5.0f;
    static constexpr float kSpawnSeconds = 2.0f;
    static constexpr int kHomeSceneIndex = 1;

    static inline GameOfflineController* staticScript = nullptr;

    GameOfflineController();
    ~GameOfflineController() override;

    // Scene content (resource paths of the templates it instantiates).
    std::string playerTemplate = "Prefabs/Player/FPSPlayerOffline";
    std::vector<std::string> zombieTemplates = {
        "Characters/Zombies/zombie_0001", "Characters/Zombies/zombie_0002", "Characters/Zombies/zombie_0003",
        "Characters/Zombies/zombie_0004"};
    std::string restoreBulletTemplate = "Prefabs/Items/ItemBullet";
    // The clear and game-over panels (built at the start when the scene has none).
    static constexpr const char* kResultTemplate = "UI/Offline/OfflineResult";
    // A paid reward's coins fly off the top of the screen as MoveCoinEff sprites.
    static constexpr float kCoinFlightSeconds = 0.02f;

    // State.
    std::int32_t gameStatus = kStatusPlaying;
    MissionInfo currMissInfo;
    std::int32_t totalEnemy = 30;
    std::int32_t maxEnemyNumber = 6;
    std::int32_t minEnemyNumber = 4;
    std::int32_t currEnemyNumber = 0;
    std::int32_t addEnemyNumber = 0;
    std::int32_t dieEnemyNumber = 0;
    bool isAddingEnemy = false;
    float timeToCheckEnemyNumber = 5;
    std::int32_t enemyIndex = 0;
    std::vector<Vector3> listSpawPosEnemy;
    std::vector<Vector3> listRestoreBullet;
    float timeToAddRestoreItem = 45;
    std::int32_t restoreBulletNumber = 0;
    float playerHp = 0;
    std::int32_t headshotCounter = 0;
    std::int32_t bonusExp = 0;
    std::int32_t bonusCoin = 0;
    std::int32_t stars = 0;
    bool isPaused = false;
    // The result's close buttons are offered (the clear's presentation or the loss's wait is over).
    bool isCloseOffered = false;

    // Live zombies (weak handles: a removed zombie reads as null).
    static const std::vector<ObjectRef<GameObject>>& ListEnemyInScene();
    const std::vector<ObjectRef<GameObject>>& ListEnemies() const { return listEnemyInScene; }
    FPSPlayerOfflineController* PlayerBody() const;

    // EnemyMatch.
    void RemoveEnemyFromList(Transform& enemy) override;
    void DecreaseEnemyNumber() override;
    void IncreaseHeadshotCounter() override;
    // FirstPersonOfflineMatch.
    void ShowPlayerDie(std::int32_t enemyId, Vector3 position, Vector3 forward) override;
    void ShowBloodSplatterEffect(bool autoHide, std::int32_t enemyId, Vector3 position) override;
    void DecreaseRestoreBulletNumber() override;
    void updateHpBar(float value);

    // CombatMatch.
    std::int32_t GetPlayerId() const override { return 0; }
    void ShowBloodSplatterEffect(bool autoHide, std::int32_t enemyId) override;
    void ShowPanelKilled(std::int32_t enemyId, Vector3 position, Vector3 forward) override;
    void PlaySoundEnemyDie(Vector3, std::int32_t) override {}
    void RemoveEnemyDie(std::int32_t) override {}
    void ShowEnemyDieEff(Vector3, const std::string&) override {}
    void IncreateNumberEnemyKilled() override {}
    void IncreateNumberHeadShot() override {}
    void UpdateBulletLeft(std::int32_t type, std::int32_t left, std::int32_t capacity) override;
    // The counter of the weapon in hand, refreshed when it or its counts change.
    void ShowBulletLeft();
    ShotEffects& Effects() override;

    // FirstPersonMatch.
    bool IsBulletInit() const override { return isBulletInit; }
    void SetIsBulletInit(bool isInit) override { isBulletInit = isInit; }
    BulletCount GetBulletLeft(std::int32_t type) const override;
    void HideSniperMode() override;
    void ShowSniperMode() override;
    void HideCrossHair() override {}
    void useGrenade() override;
    void PlaySoundJumpEffect() override {}
    void PlaySoundHitItemEffect() override {}

    // Buttons.
    void OnClickPause();
    void OnClickContinue();
    void OnClickExit();
    // The stored sound and music volumes (0 to 100) on the listener and the music.
    void ApplyVolumes();
    // The settings panel closed: volumes and blood setting as now stored.
    void ApplySettings();
    void OnClickCloseFinishPanel();
    void OnClickCloseFinishPanelX2();
    void OnClickCloseFinishPanelLose();
    // The rewarded video asked for by the double-reward button was watched to the end.
    void OnRewardedVideoCompleted();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    Routine AddEnemyRoutine();
    void PlacePlayer();
    void SpawnZombie(Vector3 point);
    void AddRestoreItem();
    void ClearMission();
    void ShowClearResult();
    void BuildResultPanel();
    // The victory presentation: stars one by one, the exp and coins counting up, then the buttons.
    Routine PlayVictoryPresentation();
    // `count` coins, one a frame, from around the screen's centre to just above its top edge.
    Routine FlyCoins(std::int32_t count);
    void LeaveToHome();
    void PayAndLeave(std::int32_t factor);
    // A scene object by name (inactive ones too); a missing one is logged once.
    GameObject* SceneObject(std::string_view name);
    void SetObjectActive(std::string_view name, bool isActive);
    void SetText(std::string_view name, const std::string& text);
    void SetFill(std::string_view name, float amount);
    void PlaySound(const std::string& clip);

    std::vector<ObjectRef<GameObject>> listEnemyInScene;
    ObjectRef<GameObject> player;
    std::unique_ptr<ShotEffects> effects;
    AudioSource* soundSource = nullptr;  // effects, one shot each
    AudioSource* musicSource = nullptr;  // the mission's music, looping
    std::array<BulletCount, 5> bulletLeft{};
    std::optional<std::string> shownBulletLeft;
    bool isBulletInit = false;
    bool isMissionLoaded = false;
    bool isRequestDoubleReward = false;
    std::set<std::string, std::less<>> reportedMissing;
};

}  // namespace sf
