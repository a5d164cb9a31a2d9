// The online match controller, one per match scene: the local player's team,
// spawns with a new view id at every life, the ready countdown, the match clock,
// kills, deaths and headshots, the killed panel and respawn, the pickups, the
// remote bodies of the other players by view id, the end of the match and its
// victory rule, and the match-level remote calls. It is the registered
// CombatMatch and FirstPersonMatch while it lives. Every message from another
// device is checked (sender, types, ranges) and dropped, logged once per peer,
// when it does not hold; the match goes on.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "combat/CombatMatch.h"
#include "combat/FirstPersonMatch.h"
#include "combat/ShotEffects.h"
#include "match/FriendRoomResult.h"
#include "match/FriendRoomTeam.h"
#include "match/MatchCalls.h"
#include "match/MatchUi.h"
#include "platform/engine/Component.h"
#include "platform/room/RoomService.h"

namespace sf {

class FPSPlayerController;
class TPSPlayerController;
class Transform;

class GameController : public Component,
                       public CombatMatch,
                       public FirstPersonMatch,
                       public RoomServiceListener {
public:
    static inline GameController* staticScript = nullptr;

    static constexpr std::int32_t kStatusPlaying = 0;
    static constexpr std::int32_t kStatusPlayingAgain = 1;
    static constexpr std::int32_t kStatusRejoining = 50;
    static constexpr std::int32_t kStatusReplaying = 60;
    static constexpr std::int32_t kStatusFinished = 100;
    static constexpr float kReadyStepSeconds = 0.7f;
    static constexpr float kKilledPanelDelay = 3.0f;
    static constexpr std::int32_t kRespawnCountdown = 5;
    static constexpr int kRestorePickups = 3;
    static constexpr int kAmmoPickups = 4;
    static constexpr std::size_t kRecentMessages = 6;
    static constexpr std::int32_t kBodyParkHeight = -1000;
    // The room server numbers players from 1 in the order they join, so the
    // friend room's creator, who made the room, is player 1.
    static constexpr std::int32_t kRoomCreatorActor = 1;
    static constexpr float kOwnNameDelay = 1.5f;

    // ---- Match state
    std::int32_t gameStatus = kStatusPlaying;
    std::int32_t teamId = 0;
    std::int32_t playerId = 0;
    // The local first-person player; empty while dead or before the first spawn.
    ObjectRef<Component> player;
    Transform* PlayerTrans = nullptr;
    bool isPlayerActive = false;
    std::int32_t TotalTimeBattle = 215;
    std::int32_t numberEnemyKilled = 0;
    std::int32_t numberDeath = 0;
    std::int32_t numberHeadShot = 0;
    bool isKillByGrenade = false;
    std::vector<Transform*> listSpawPos1, listSpawPos2;
    std::vector<std::string> listFriendIdInRoom;
    std::string currRoomName;
    std::int32_t numberBattleCount = 0;
    std::vector<ObjectRef<GameObject>> listItemRestoreIngame;
    RoutineHandle coCountDownBattleTime;
    // Friend room: the waiting panel's columns, the local team (A) and the other (B);
    // ids are room player numbers.
    FriendRoomTeam listTeamA, listTeamB;
    // The friend room's result as last shown.
    FriendRoomResult friendResult;
    // Chat lines received, oldest first, made safe for rich text; the HUD shows them.
    std::deque<std::string> chatLines;
    // Lines ever added to chatLines, so the HUD can tell new ones from kept ones.
    std::uint64_t chatLinesAdded = 0;
    // View ids of the remote bodies that are team mates (their minimap dots are green).
    std::set<std::int32_t> teamMateIds;
    std::deque<std::string> recentMessages;  // "AddMessage_RPC"
    bool isFriendResultShown = false;

    // ---- Scene settings
    std::int32_t matchViewId = kDefaultMatchViewId;
    Transform* sceneCamera = nullptr;
    Transform* sceneCameraStartPos = nullptr;
    std::string localPlayerTemplate = "Prefabs/Player/FPSPlayer";
    // Third-person bodies by character index (skin 3101..3110, then 3201..3210).
    std::array<std::string, 20> ListTPSCharacter = DefaultCharacterTemplates();
    std::string restoreHpTemplate = "Prefabs/Items/ItemRestoreHp";
    std::string ammoTemplate = "Prefabs/Items/ItemBullet";

    // ---- Static operations for the combatants
    static std::int32_t StaticPlayerId();
    static std::array<std::string, 20> DefaultCharacterTemplates();

    // ---- Life cycle
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // ---- Instance operations
    void SelectTeam();
    void SpawnPlayerEverywhere();
    void StartCountDownBattleTime(bool continuos);
    void OnClickStartBattle();
    void OnClickRebattle();
    void OnClickPauseGame();
    void OnClickContinues();
    void OnClickExit();
    void OnClickExitNoAds();
    void OnClickExitRoom();
    // The friend room's team buttons and start button (creator only).
    void OnClickSelectTeam1() { JoinTeam(1); }
    void OnClickSelectTeam2() { JoinTeam(2); }
    void OnClickStartFriendDrovik();
    void SendChat(const std::string& typed);
    // Takes the friend-room team and tells the others; false (the team-full message
    // shown) when five other players already have that team.
    bool JoinTeam(std::int32_t team);
    bool IsFriendMatchStarted() const { return isFriendMatchStarted; }
    // Destroys every remote body and forgets it (disconnects and replays start clean).
    void ClearRemoteBodies();
    // A replay: the pickups of the last match go and new ones are drawn.
    void ReplacePickups();
    // A replay that waits on the start panel: its button starts the new match.
    void AllowStartBattle() { isMatchStarted = false; }

    // ---- CombatMatch
    std::int32_t GetPlayerId() const override { return playerId; }
    void ShowBloodSplatterEffect(bool autoHide, std::int32_t enemyId) override;
    void ShowPanelKilled(std::int32_t enemyId, Vector3 position, Vector3 forward) override;
    void PlaySoundEnemyDie(Vector3 headPosition, std::int32_t characterId) override;
    void RemoveEnemyDie(std::int32_t id) override;
    void ShowEnemyDieEff(Vector3 headPosition, const std::string& playerName) override;
    void IncreateNumberEnemyKilled() override;
    void IncreateNumberHeadShot() override;
    void UpdateBulletLeft(std::int32_t type, std::int32_t left, std::int32_t capacity) override;
    ShotEffects& Effects() override { return *effects; }

    // ---- FirstPersonMatch
    bool IsBulletInit() const override { return isBulletInit; }
    void SetIsBulletInit(bool isInit) override { isBulletInit = isInit; }
    BulletCount GetBulletLeft(std::int32_t type) const override;
    // The weapons of this kind have reported their counts in this match.
    bool HasBulletLeft(std::int32_t type) const { return bulletLeft.count(type) > 0; }
    void HideSniperMode() override;
    void ShowSniperMode() override;
    void HideCrossHair() override;
    void useGrenade() override;
    void PlaySoundJumpEffect() override {}
    void PlaySoundHitItemEffect() override {}

    // ---- Room service reports
    void OnPlayerLeftRoom(const RoomPlayer& leaving) override;
    void OnDisconnected(DisconnectCause cause) override;
    void OnMasterClientSwitched(const RoomPlayer& newMaster) override;
    void OnPlayerPropertiesUpdate(const RoomPlayer& player, const ValueMap& changes) override;

    // ---- Reads for the HUD and tests
    FPSPlayerController* LocalPlayer() const;
    TPSPlayerController* FindRemoteBody(std::int32_t viewId) const;
    std::vector<std::int32_t> RemoteBodyIds() const;
    bool IsRespawnCountingDown() const { return IsRoutineRunning(respawnRoutine); }
    MatchUi& Ui() { return *ui; }
    void SeedRandom(std::uint32_t seed) { random.seed(seed); }

private:
    RoomService* Room() const;
    std::int32_t BattleMode() const;
    void StartMatchForMode();
    void WritePlayerProperties();
    void PlacePickups();
    void StartPlaying();
    void EndOfMatch();
    void EndLocalPlayer();
    void ReleaseFreeTrialRifle(bool copyIntoMatchRifle);
    void RegisterMatchView();
    void DestroyRemoteBody(std::int32_t viewId);
    void StopFollowingKiller();

    Routine ReadyCountdown();
    Routine BattleClock();
    Routine KilledPanel(std::int32_t enemyId);
    Routine RespawnCountdown();

    // Match-level remote calls, each checked before it acts.
    void HandleMatchCall(const RoomCall& call);
    void SpawnOnNetwork(const RoomCall& call);
    void JoinTeamOnNetwork(const RoomCall& call);
    void StartBattleFriendDrovik(const RoomCall& call);
    void UpdateBattleTime(const RoomCall& call);
    void FinishGameFriendDrovik(const RoomCall& call);
    void SendChatMessage(const RoomCall& call);
    void AddMessage_RPC(const RoomCall& call);
    void EnterFriendRoom();
    void StartFriendMatch();
    void ShowFriendResult();
    void FillFriendResult();
    void ShowTeamSlots();
    // A death takes every buffered call of this player off the room; the team pick and
    // the creator's start go back so later joiners still receive them.
    void RestoreFriendRoomCalls();
    // The master client's clock state: "T" and a correction to the others.
    void PublishBattleTime();

    // Made on Awake, once the controller knows its engine.
    std::optional<ShotEffects> effects;
    std::optional<MatchUi> ui;
    std::mt19937 random{std::random_device{}()};
    std::map<std::int32_t, ObjectRef<GameObject>> listPlayerInRoom;
    std::map<std::int32_t, BulletCount> bulletLeft;
    bool isBulletInit = false;
    bool isAborted = false;
    bool isListening = false;
    bool isFriendMatchStarted = false;
    bool isMatchStarted = false;
    bool isLastSecondsShown = false;
    bool isMatchViewRegistered = false;
    bool isRespawning = false;
    RoutineHandle respawnRoutine;
    RoutineHandle killedPanelRoutine;
    ObjectRef<GameObject> deathVoice;
    CombatMatch* previousCombatMatch = nullptr;
    FirstPersonMatch* previousFirstPersonMatch = nullptr;
};

}  // namespace sf
