/*
 * Runs one online match on this device, from entering the scene to the result, by turning clock
 * ticks, deaths and kills into panels, room properties and remote calls. Awake publishes the
 * controller as the combat services and holds back room delivery; Start then resets the state,
 * registers for room events and branches on the battle mode. A death passes through
 * ShowPanelKilled, KilledPanel and RespawnCountdown to OnClickRebattle, which spawns the next
 * body. Once gameStatus is finished, the steps of that path return early. Remote bodies are held
 * by view id in listPlayerInRoom, and playerId is the view id of the latest local body.
 */
#include "match/GameController.h"

#include <algorithm>
#include <cmath>

#include "combat/FPSPlayerController.h"
#include "combat/FollowEnemy.h"
#include "combat/PlayerLoadout.h"
#include "combat/TPSPlayerController.h"
#include "match/BattleMaps.h"
#include "match/BloodDirection.h"
#include "match/DeathVoice.h"
#include "match/KillFeedback.h"
#include "match/MatchRules.h"
#include "match/ReconnectController.h"
#include "platform/audio/AudioSource.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Services.h"
#include "platform/graphics/Camera.h"
#include "platform/ui/Image.h"
#include "session/DailyMissionEvents.h"
#include "session/GameMaster.h"

namespace sf {
namespace {

constexpr std::int32_t kHomeScene = 1;
constexpr float kDeathCameraHeight = 0.4f;
// Seconds after a throw at which the grenade window opens and closes: a throw at 10.0 marks kills
// between 11.0 and 14.5.
constexpr float kGrenadeKillOpens = 1.0f;
constexpr float kGrenadeKillCloses = 4.5f;
constexpr std::int32_t kLastSecondsShown = 15;
constexpr float kBloodOverlaySeconds = 0.3f;
constexpr std::int32_t kStarterRifle = 1101;

// The effect templates a map scene may register, by the ShotEffects field they fill.
void LoadEffectTemplates(const Engine& engine, EffectTemplates& templates) {
    // A template the scene has not registered leaves its slot as it was, without an error.
    const auto take = [&](const char* name, ObjectTemplate& slot) {
        if (const ObjectTemplate* found =
                const_cast<Engine&>(engine).templates().Find(std::string("Effects/") + name))
            slot = *found;
    };
    take("OwnShotBullet", templates.ownShotBullet);
    take("OtherShotBullet", templates.otherShotBullet);
    take("BulletMuzzleEffect", templates.BulletMuzzleEffect);
    take("TPSBulletMuzzleEffect", templates.TPSBulletMuzzleEffect);
    take("ShellBulletEffect", templates.ShellBulletEffect);
    take("ShellBulletShortGunEffect", templates.ShellBulletShortGunEffect);
    take("BloodEffectsHit", templates.BloodEffectsHit);
    take("BloodEffectsBody", templates.BloodEffectsBody);
    take("BloodEffectsHeadshot", templates.BloodEffectsHeadshot);
    take("BloodEffectsSmall", templates.BloodEffectsSmall);
    take("FlagEffect", templates.FlagEffect);
    // A name's position picks the surfaces entry it fills, so reordering this list would give
    // surfaces each other's effects.
    const char* surfaces[] = {"Ground", "Wood", "Metal", "Brick", "Glass", "Sand", "Rubby"};
    for (std::size_t i = 0; i < std::size(surfaces); ++i) {
        take((std::string(surfaces[i]) + "HitEffect").c_str(), templates.surfaces[i].hit);
        take((std::string(surfaces[i]) + "DecalEffect").c_str(), templates.surfaces[i].decal);
    }
}

std::vector<Transform*> ChildrenOf(const Engine& engine, const std::string& name) {
    std::vector<Transform*> children;
    // A missing parent is logged and gives an empty list, which the callers can take: the spawn
    // falls back to a default position and no pickups are placed.
    const GameObject* parent = engine.Find(name, true);
    if (!parent) {
        LogError("GameController: the scene has no \"" + name + "\"");
        return children;
    }
    for (std::size_t i = 0; i < parent->transform().childCount(); ++i)
        children.push_back(parent->transform().GetChild(i));
    return children;
}

}  // namespace

std::array<std::string, 20> GameController::DefaultCharacterTemplates() {
    std::array<std::string, 20> paths;
    // The two halves are filled together: i = 4 puts tps_3105 at index 4 and tps_3205 at index 14.
    for (std::size_t i = 0; i < 10; ++i) {
        paths[i] = "Prefabs/Characters/tps_" + std::to_string(3101 + i);
        paths[i + 10] = "Prefabs/Characters/tps_" + std::to_string(3201 + i);
    }
    return paths;
}

std::int32_t GameController::StaticPlayerId() { return staticScript ? staticScript->playerId : 0; }

// Null when no room service is registered. The helpers that Start calls use the result untested,
// because Awake sets isAborted when there is no service or no room, and Start then returns before
// reaching them.
RoomService* GameController::Room() const {
    return Services::Has<RoomService>() ? Services::Get<RoomService>() : nullptr;
}

std::int32_t GameController::BattleMode() const { return GameMaster::BattleMode(); }

// Null while the local player has no body. OnClickRebattle relies on this to tell a dead player
// from a living one.
FPSPlayerController* GameController::LocalPlayer() const {
    return dynamic_cast<FPSPlayerController*>(player.Get());
}

// ---- Life cycle

void GameController::Awake() {
    staticScript = this;
    engine().SetTargetFrameRate(60);
    effects.emplace(engine());
    ui.emplace(engine());
    LoadEffectTemplates(engine(), effects->templates);
    // The services registered before are remembered so that OnDestroy can put them back.
    previousCombatMatch = Services::Has<CombatMatch>() ? Services::Get<CombatMatch>() : nullptr;
    previousFirstPersonMatch =
        Services::Has<FirstPersonMatch>() ? Services::Get<FirstPersonMatch>() : nullptr;
    Services::Set<CombatMatch>(this);
    Services::Set<FirstPersonMatch>(this);
    if (!GetComponent<ReconnectController>()) gameObject().AddComponent<ReconnectController>();
    RoomService* room = Room();
    // Room messages are held from here until the listener and the match view exist; otherwise
    // those arriving while the scene starts would find nobody to handle them.
    if (room) room->PauseDelivery();
    if (!room || !room->IsInRoom()) {
        LogWarning("GameController: not in a room of the room service; back to the home scene");
        // Loading the home scene does not by itself keep Start from running, so this flag makes
        // Start return before it touches the room.
        isAborted = true;
        engine().LoadScene(kHomeScene);
    }
}

void GameController::OnDestroy() {
    // This and the two services are given up only if they still point here, so a newer controller
    // that has already taken over keeps its place.
    if (staticScript == this) staticScript = nullptr;
    if (Services::Has<CombatMatch>() && Services::Get<CombatMatch>() == this)
        Services::Set<CombatMatch>(previousCombatMatch);
    if (Services::Has<FirstPersonMatch>() && Services::Get<FirstPersonMatch>() == this)
        Services::Set<FirstPersonMatch>(previousFirstPersonMatch);
    if (RoomService* room = Room()) {
        // The flags matter because an aborted match never got as far as registering the listener
        // or the view.
        if (isListening) room->RemoveListener(this);
        if (isMatchViewRegistered) room->UnregisterView(matchViewId);
    }
    isListening = false;
    isMatchViewRegistered = false;
}

void GameController::Start() {
    if (isAborted) return;
    RoomService* room = Room();
    isBulletInit = false;
    listPlayerInRoom.clear();
    listTeamA.Clear();
    listTeamB.Clear();
    chatLines.clear();
    effects->camera = sceneCamera;
    effects->LoadBloodSetting();
    // The match works on its own copy of the rifle choice; SpawnPlayerEverywhere reads the copy
    // when it tells the others which weapons this player carries.
    GameMaster::SetItemIdRifleInUserTmp(GameMaster::ItemIdRifleInUser());
    numberBattleCount = 0;
    TotalTimeBattle = GameMaster::GetTimeOfBattle();
    ui->SetActive("txtTimeoutCountDown", false);
    currRoomName = room->CurrentRoom() ? room->CurrentRoom()->name : std::string();
    listSpawPos1 = ChildrenOf(engine(), "ListSpawPos1");
    listSpawPos2 = ChildrenOf(engine(), "ListSpawPos2");
    // The listener and the view must be in place before StartMatchForMode, which can resume
    // delivery and let the held messages through.
    room->AddListener(this);
    isListening = true;
    RegisterMatchView();
    StartMatchForMode();
    WritePlayerProperties();
    PlacePickups();
    // One use of the trial gun is spent as the match starts, so leaving early does not give it
    // back.
    if (GameMaster::FreeTrialGunId() > 0)
        GameMaster::SetFreeGunTrialCountdown(GameMaster::FreeGunTrialCountdown() - 1);
    const RoomInfo* info = room->CurrentRoom();
    GameMaster::LogEventAction("ingame_map_" +
                               (info ? info->Property(kRoomPropertyMap).AsText() : std::string()));
    GameMaster::LogEventAction("ingame_battle_mode_" + std::to_string(BattleMode()));
}

void GameController::RegisterMatchView() {
    RoomViewHandlers handlers;
    // The weak reference is tested before the raw pointer is used, so a call that arrives after
    // the controller has been destroyed does nothing.
    handlers.onCall = [self = ref(), controller = this](const RoomCall& call) {
        if (self) controller->HandleMatchCall(call);
    };
    Room()->RegisterView(matchViewId, std::move(handlers));
    isMatchViewRegistered = true;
}

void GameController::StartMatchForMode() {
    RoomService* room = Room();
    switch (BattleMode()) {
        // Deathmatch spawns the player at once. The default branch stops at the start panel and
        // waits for OnClickStartBattle, while the friend room branch leaves both the team and the
        // spawn to later steps.
        case kBattleModeDeathmatch:
            room->ResumeDelivery();
            SelectTeam();
            ui->SetActive("PanelStartBattle", false);
            StartPlaying();
            DailyMissionEvents::DeathmatchStarted();
            break;
        case kBattleModeFriendRoom:
            EnterFriendRoom();
            break;
        default:
            room->ResumeDelivery();
            SelectTeam();
            ui->SetActive("PanelStartBattle", true);
            break;
    }
}

// Sets both counters to 0, replacing whatever the room still held for this player.
// FriendRoomResult::Compute reads the name and the kills written here.
void GameController::WritePlayerProperties() {
    // The device id stays on the device: nobody in the room reads it, and it
    // identifies the installation to the cloud.
    Room()->SetLocalPlayerProperties({{kPlayerPropertyUserId, Value(GameMaster::UserId())},
                                      {kPlayerPropertyName, Value(GameMaster::UserName())},
                                      {kPlayerPropertyKills, Value(0)},
                                      {kPlayerPropertyDeaths, Value(0)}});
}

void GameController::PlacePickups() {
    std::vector<Transform*> candidates = ChildrenOf(engine(), "ListItemRestorePos");
    const auto place = [&](const std::string& path, int count) {
        // A drawn position is taken out of the candidates, so no two pickups share a place. When
        // positions run out the rest are skipped without an error, and since restoreHpTemplate is
        // placed first, ammoTemplate is the one that goes short.
        for (int i = 0; i < count && !candidates.empty(); ++i) {
            std::uniform_int_distribution<std::size_t> draw(0, candidates.size() - 1);
            const std::size_t index = draw(random);
            const Transform* at = candidates[index];
            candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(index));
            if (GameObject* item = engine().Instantiate(path, at->position(), at->rotation()))
                listItemRestoreIngame.push_back(item->ref());
        }
    };
    place(restoreHpTemplate, kRestorePickups);
    place(ammoTemplate, kAmmoPickups);
}

void GameController::ReplacePickups() {
    for (const ObjectRef<GameObject>& item : listItemRestoreIngame) {
        // A pickup may already be gone, in which case its reference gives null and there is
        // nothing to destroy.
        if (GameObject* object = item.Get()) Destroy(*object);
    }
    listItemRestoreIngame.clear();
    PlacePickups();
}

// ---- Teams and spawning

void GameController::SelectTeam() {
    int blue = 0;
    int red = 0;
    if (const RoomInfo* info = Room()->CurrentRoom()) {
        for (const RoomPlayer* other : info->ActivePlayers()) {
            // The local player is not counted, as a team it still carries from before would tip
            // the balance it is about to be placed by.
            if (other->isLocal) continue;
            blue += other->Team() == RoomTeam::Blue;
            red += other->Team() == RoomTeam::Red;
        }
    }
    std::uniform_int_distribution<int> draw(0, 9);
    teamId = MatchRules::ChooseTeam(blue, red, draw(random));
    // Team 1 is blue and the other is red, the same pairing that FriendRoomResult::IsTeamFull
    // counts by.
    Room()->SetTeam(teamId == 1 ? RoomTeam::Blue : RoomTeam::Red);
    ui->SetActive("UITeam1", teamId == 1);
    ui->SetActive("UITeam2", teamId == 2);
}

void GameController::StartPlaying() {
    // Set before the spawn, so OnClickStartBattle turns down any later press.
    isMatchStarted = true;
    SpawnPlayerEverywhere();
    StartCountDownBattleTime(false);
    if (GameObject* music = ui->Find("BackgroundSound")) {
        if (auto* source = music->GetComponent<AudioSource>()) source->Play();
    }
}

void GameController::OnClickStartBattle() {
    // Once per match: a second press (or a press after a death) must not spawn a second body.
    if (gameStatus == kStatusFinished || isMatchStarted) return;
    ui->SetActive("PanelStartBattle", false);
    StartPlaying();
}

void GameController::SpawnPlayerEverywhere() {
    RoomService* room = Room();
    if (!room) return;
    if (FPSPlayerController* old = LocalPlayer()) {
        // The camera hangs under the old body and would be destroyed along with it, so it is set
        // free first and keeps its place in the world.
        if (sceneCamera) sceneCamera->SetParent(nullptr, true);
        // Destruction waits until the end of the frame. The old body therefore lets go of its
        // network view now, before its id is released and a new one is allocated below.
        old->DetachFromNetwork();
        Destroy(old->gameObject());
    }
    player.Reset();
    if (playerId != 0) room->ReleaseViewId(playerId);
    const std::int32_t viewId = room->AllocateViewId();
    // An id of 0 means none could be had; the method stops here with no local body.
    if (viewId == 0) {
        LogError("GameController: no network view id for the local player");
        return;
    }
    const std::vector<Transform*>& points = teamId == 1 ? listSpawPos1 : listSpawPos2;
    Vector3 position;
    Quaternion rotation = Quaternion::Identity();
    // Without spawn points the body is still made, at the default position and unrotated.
    if (!points.empty()) {
        std::uniform_int_distribution<std::size_t> draw(0, points.size() - 1);
        const Transform* point = points[draw(random)];
        position = point->position();
        rotation = point->rotation();
    }
    GameObject* object = engine().Instantiate(localPlayerTemplate, position, rotation);
    FPSPlayerController* body = object ? object->GetComponentInChildren<FPSPlayerController>(true) : nullptr;
    // A template that lacks the first-person component is undone completely: the object is
    // destroyed and the new id goes back, so failed attempts do not use up the player's ids.
    if (!body) {
        LogError("GameController: \"" + localPlayerTemplate + "\" makes no first-person player");
        if (object) Destroy(*object);
        room->ReleaseViewId(viewId);
        return;
    }
    const std::int32_t hpMax = GameMaster::CurrLevelInfo().HpMax;
    body->SetScriptGameController(this);
    body->SetPlayerName(GameMaster::UserName());
    body->SetPlayerId(viewId);
    body->SetHpMax(hpMax);
    player = body->ref();
    playerId = viewId;
    PlayerTrans = &body->transform();
    isPlayerActive = true;

    // The rifle comes from the match copy, the other three weapons from the user's current choice.
    const std::string weapons =
        MatchRules::WeaponText(GameMaster::ItemIdRifleInUserTmp(), GameMaster::ItemIdShortGunInUser(),
                               GameMaster::ItemIdMeleeInUser(), GameMaster::ItemIdSniperInUser());
    const std::int32_t skin =
        teamId == 1 ? GameMaster::ItemIdPolicerInUser() : GameMaster::ItemIdGangterInUser();
    // Sent to the others only, since the local body exists already, and buffered so that players
    // who join later receive it too. The position is a parking place at kBodyParkHeight, not the
    // chosen spawn point. The values are read by position, so their order must stay the same at
    // both ends.
    room->SendRemoteCall(
        matchViewId, kSpawnOnNetworkCall, ReceiverGroup::OthersBuffered,
        {Value(Vector3{0, static_cast<float>(kBodyParkHeight), 0}), Value(Quaternion::Identity()),
         Value(viewId), Value(GameMaster::UserId()), Value(GameMaster::UserName()), Value(weapons),
         Value(teamId), Value(skin), Value(hpMax)});

    // With zero offset and rotation under the body's camera, the scene camera sees exactly what
    // the body sees.
    if (sceneCamera && body->playerCamera) {
        sceneCamera->SetParent(body->playerCamera, false);
        sceneCamera->SetLocalPosition({});
        sceneCamera->SetLocalRotation(Quaternion::Identity());
    }
    ui->SetActive("UIMain", true);
    // Hidden until ReadyCountdown has shown its last digit.
    ui->SetActive("CrossHair", false);
    StartCoroutine(ReadyCountdown());
}

// Runs beside the match clock, which StartPlaying starts without waiting for it, so these seconds
// come out of the match time.
Routine GameController::ReadyCountdown() {
    ui->SetActive("txtReadyCoundown", true);
    for (const char* digit : {"3", "2", "1"}) {
        ui->SetText("txtReadyCoundown", digit);
        co_await WaitForSeconds(kReadyStepSeconds);
    }
    ui->SetActive("txtReadyCoundown", false);
    ui->SetActive("CrossHair", true);
}

// ---- Match clock and end

void GameController::StartCountDownBattleTime(bool continuos) {
    // Two clocks running together would each take a second off TotalTimeBattle, so the old one is
    // stopped first.
    if (coCountDownBattleTime.isValid()) StopCoroutine(coCountDownBattleTime);
    // With continuos true the remaining time is kept, so the clock carries on instead of starting
    // over.
    if (!continuos) TotalTimeBattle = GameMaster::GetTimeOfBattle();
    RoomService* room = Room();
    if (BattleMode() == kBattleModeFriendRoom && room) {
        // In a friend room the master client's time is the common one: the master publishes its
        // own and the others adopt it. Only an integer from 0 to the full length is taken, so in a
        // 300 second match 240 is adopted, while 400 or a missing value leaves the local time
        // alone.
        if (room->IsMasterClient()) {
            room->SetRoomProperties({{kRoomPropertyTimeLeft, Value(TotalTimeBattle)}});
        } else if (const RoomInfo* info = room->CurrentRoom()) {
            const Value left = info->Property(kRoomPropertyTimeLeft);
            if (left.IsInt() && left.AsInt() >= 0 && left.AsInt() <= GameMaster::GetTimeOfBattle())
                TotalTimeBattle = left.AsInt();
        }
    }
    ui->SetText("TxtClockCountDown", MatchRules::ClockText(TotalTimeBattle));
    ui->SetActive("txtTimeoutCountDown", false);
    isLastSecondsShown = false;
    coCountDownBattleTime = StartCoroutine(BattleClock());
}

Routine GameController::BattleClock() {
    while (true) {
        // The end is decided on the value shown before the wait, so 0 stays visible for a whole
        // second. Starting from 2, the clock shows 1, then 0, and the match ends after the third
        // second.
        const std::int32_t shown = TotalTimeBattle;
        co_await WaitForSeconds(1);
        if (shown < 1) break;
        TotalTimeBattle = std::max(TotalTimeBattle - 1, 0);
        // Asked at every tick: a new master client takes over the room's clock.
        if (TotalTimeBattle % 5 == 0) PublishBattleTime();
        ui->SetText("TxtClockCountDown", MatchRules::ClockText(TotalTimeBattle));
        if (TotalTimeBattle <= kLastSecondsShown) {
            // The flag lets the counter be switched on once, at the first tick with 15 seconds or
            // fewer left, and not again at each tick after it.
            if (!isLastSecondsShown) ui->SetActive("txtTimeoutCountDown", true);
            isLastSecondsShown = true;
            ui->SetText("txtTimeoutCountDown", std::to_string(TotalTimeBattle));
        }
    }
    // The handle is dropped before the match ends, so nothing run from EndOfMatch can try to stop
    // the routine that is calling it.
    coCountDownBattleTime = {};
    EndOfMatch();
}

void GameController::ReleaseFreeTrialRifle(bool copyIntoMatchRifle) {
    const std::int32_t rifle = GameMaster::ItemIdRifleInUser();
    if (GameMaster::GetItemFreeTrialUnlock(rifle) > 0) {
        // The trial is removed before the best rifle is looked up, so the search runs on what the
        // user has without it. If rifle 1105 was on trial and 1103 is the best left, both the
        // user's choice and the match copy become 1103.
        GameMaster::RemoveItemFreeTrialUnlock(rifle);
        // No owned rifle at all (0) falls back to the starter rifle, never to an empty slot.
        const std::int32_t best = GameMaster::FindBestRifle();
        const std::int32_t next = best > 0 ? best : kStarterRifle;
        if (next != rifle) {
            GameMaster::SetItemIdRifleInUser(next);
            GameMaster::SetItemIdRifleInUserTmp(next);
        }
    }
    // Done even when no trial was released, which takes the match copy back to the user's own
    // choice.
    if (copyIntoMatchRifle) GameMaster::SetItemIdRifleInUserTmp(GameMaster::ItemIdRifleInUser());
}

void GameController::EndOfMatch() {
    // Setting the status straight after this test makes the end run once, so counters and mission
    // events are not added twice.
    if (gameStatus == kStatusFinished) return;
    gameStatus = kStatusFinished;
    if (GameObject* music = ui->Find("BackgroundSound")) {
        if (auto* source = music->GetComponent<AudioSource>()) source->Stop();
    }
    ui->SetActive("BloodOverlay", false);
    ui->SetActive("txtTimeoutCountDown", false);
    for (const auto& [id, body] : listPlayerInRoom) {
        // The bodies are only hidden here; their entries stay in listPlayerInRoom.
        if (GameObject* object = body.Get()) object->SetActive(false);
    }
    ui->SetActive("UIPanelKilled", false);
    ui->SetActive("PanelSetting", false);
    const RoomService* room = Room();
    const RoomInfo* info = room ? room->CurrentRoom() : nullptr;
    // The room's own map comes first; the locally stored id serves when the room is already gone.
    const std::string mapId = info ? info->Property(kRoomPropertyMap).AsText() : GameMaster::MapId();
    const std::int32_t mode = BattleMode();
    const bool isWon = MatchRules::IsVictory(numberEnemyKilled, numberDeath, GameMaster::UserLevel());
    DailyMissionEvents::OnlineMatchEnded({mapId, mode, isWon, numberEnemyKilled, numberHeadShot});
    isPlayerActive = false;
    ReleaseFreeTrialRifle(true);
    ++numberBattleCount;

    if (mode == kBattleModeFriendRoom) {
        // Every device reaches this point by its own clock, but only the master client sends the
        // finish call, so it goes out once. It is buffered and also reaches the sender. The early
        // return skips the counters, the victory panels and the disconnect, which leaves the
        // player in the room.
        if (RoomService* service = Room(); service && service->IsMasterClient())
            service->SendRemoteCall(matchViewId, kFinishGameFriendCall, ReceiverGroup::AllBuffered, {});
        return;
    }
    GameMaster::SetMatchCounter(GameMaster::MatchCounter() + 1);
    // A respawn still counting down is stopped. KilledPanel needs no stop, because it checks
    // gameStatus after its wait.
    if (respawnRoutine.isValid()) StopCoroutine(respawnRoutine);
    if (isWon) {
        if (GameMaster::HaveShowReviewRate() == 0)
            GameMaster::SetNumberCheckReviewRate(GameMaster::NumberCheckReviewRate() + 1);
        if (mode == kBattleModeTeam) GameMaster::SetTeamDrovikWinCount(GameMaster::TeamDrovikWinCount() + 1);
        if (mode == kBattleModeDeathmatch)
            GameMaster::SetDeathMatchWinCount(GameMaster::DeathMatchWinCount() + 1);
    }
    GameMaster::UpdateBestScore(GameMaster::UserScore());
    GameMaster::UpdateTopLevel(GameMaster::UserLevel());
    ui->SetActive(isWon ? "PanelVictory" : "PanelDefeat", true);
    // Must come before Disconnect, so that the body is removed from the network while there is
    // still a connection.
    EndLocalPlayer();
    ui->SetActive("UIPanelKilled", false);
    ui->SetActive("PanelGamePause", false);
    if (RoomService* service = Room()) service->Disconnect();
    GameMaster::LogEventAction("finish_battle_mode_" + std::to_string(mode));
}

void GameController::EndLocalPlayer() {
    ui->SetActive("UIMain", false);
    if (sceneCamera) {
        // Freed before the body is destroyed below, then moved back to its starting view if the
        // scene has one.
        sceneCamera->SetParent(nullptr, true);
        if (sceneCameraStartPos)
            sceneCamera->SetPositionAndRotation(sceneCameraStartPos->position(),
                                                Quaternion::LookRotation(sceneCameraStartPos->forward()));
    }
    if (FPSPlayerController* body = LocalPlayer()) {
        body->RemoveFromNetwork();
        Destroy(body->gameObject());
    }
    player.Reset();
}

// ---- Death and respawn

void GameController::ShowPanelKilled(std::int32_t enemyId, Vector3 position, Vector3 forward) {
    if (gameStatus == kStatusFinished) return;
    isPlayerActive = false;
    ui->SetActive("UIMain", false);
    ++numberDeath;
    ui->SetText("txtYouKilled", std::to_string(numberDeath));
    if (RoomService* room = Room())
        room->SetLocalPlayerProperties({{kPlayerPropertyDeaths, Value(numberDeath)}});
    if (sceneCamera) {
        sceneCamera->SetParent(nullptr, true);
        Vector3 flat{forward.x, 0, forward.z};
        // Only the horizontal direction is kept: a forward of (0.6, -0.8, 0) flattens to (0.6, 0,
        // 0) and becomes (1, 0, 0). Looking straight down leaves almost no length, and the zero
        // vector then avoids a division by nearly nothing.
        flat = flat.Magnitude() > 1e-5f ? flat.Normalized() : Vector3{};
        // A roll of 30 to 45 degrees about the line of sight tilts the view like that of someone
        // lying on the ground.
        std::uniform_real_distribution<float> roll(30.0f, 45.0f);
        const Quaternion look = Quaternion::LookRotation(flat);
        sceneCamera->SetPositionAndRotation(position + Vector3{0, kDeathCameraHeight, 0},
                                            look * Quaternion::AngleAxis(roll(random), Vector3::Forward()));
        if (auto* camera = sceneCamera->gameObject().GetComponent<Camera>()) camera->fieldOfView = 60;
    }
    ui->SetActive("BloodOverlay", true);
    // The body removes itself; the controller only lets go of it.
    player.Reset();
    // After the body's leaving, which clears this player's buffered calls.
    Invoke("RestoreFriendRoomCalls", 0, [this] { RestoreFriendRoomCalls(); });
    // A panel still waiting from an earlier death would otherwise open as well and start a second
    // respawn countdown.
    if (killedPanelRoutine.isValid()) StopCoroutine(killedPanelRoutine);
    killedPanelRoutine = StartCoroutine(KilledPanel(enemyId));
}

Routine GameController::KilledPanel(std::int32_t enemyId) {
    co_await WaitForSeconds(kKilledPanelDelay);
    // No wait follows, so the routine runs to its end from here and there is nothing left to stop.
    killedPanelRoutine = {};
    // The match may have ended during the wait, and the killed panel must not cover the result.
    if (gameStatus == kStatusFinished) co_return;
    if (sceneCamera) sceneCamera->SetParent(nullptr, true);
    ui->SetActive("UIPanelKilled", true);
    ui->SetActive("UIMain", false);
    // If the killer has left or has no body, the camera stays at the place of death and the blood
    // overlay remains until the respawn.
    if (TPSPlayerController* killer = FindRemoteBody(enemyId); killer && sceneCamera) {
        ui->SetActive("BloodOverlay", false);
        FollowEnemy* follow = sceneCamera->gameObject().GetComponent<FollowEnemy>();
        if (!follow) follow = sceneCamera->gameObject().AddComponent<FollowEnemy>();
        follow->SetEnabled(true);
        follow->SetEnemy(killer->gameObject());
        if (auto* camera = sceneCamera->gameObject().GetComponent<Camera>()) camera->nearClipPlane = 0.1f;
    }
    respawnRoutine = StartCoroutine(RespawnCountdown());
}

Routine GameController::RespawnCountdown() {
    co_await NextFrame();
    if (RoomService* room = Room(); room && playerId != 0) room->ReleaseViewId(playerId);
    // The text runs down to 0 and stays there for one more second, so a count of 5 would bring the
    // respawn after 6 seconds.
    std::int32_t count = kRespawnCountdown;
    ui->SetText("TxtCountDownRespaw", MatchRules::RespawnText(count));
    while (count > 0) {
        co_await WaitForSeconds(1);
        --count;
        ui->SetText("TxtCountDownRespaw", MatchRules::RespawnText(count));
    }
    co_await WaitForSeconds(1);
    // Raised only around this direct call. A press of the button takes the same path with the flag
    // down, and then the countdown is stopped.
    isRespawning = true;
    OnClickRebattle();
    isRespawning = false;
}

void GameController::StopFollowingKiller() {
    if (!sceneCamera) return;
    if (FollowEnemy* follow = sceneCamera->gameObject().GetComponent<FollowEnemy>()) {
        follow->ClearEnemy();
        // Switched off rather than removed, so KilledPanel finds the component again at the next
        // death.
        follow->SetEnabled(false);
    }
    if (auto* camera = sceneCamera->gameObject().GetComponent<Camera>()) camera->nearClipPlane = 0.1f;
}

void GameController::OnClickRebattle() {
    // A living body means the respawn has already happened, so the button and the countdown cannot
    // both spawn one.
    if (gameStatus == kStatusFinished || LocalPlayer()) return;
    if (RoomService* room = Room(); !room || !room->IsInRoom()) return;
    ui->SetActive("BloodOverlay", false);
    StopFollowingKiller();
    // Stopped first: a routine must not be stopped from inside itself.
    if (!isRespawning && respawnRoutine.isValid()) StopCoroutine(respawnRoutine);
    respawnRoutine = {};
    SpawnPlayerEverywhere();
    ui->SetActive("UIPanelKilled", false);
}

// ---- Kills

void GameController::IncreateNumberEnemyKilled() {
    // The friend room's result is read from "k": once it is shown a late kill must not change it.
    if (isFriendResultShown) return;
    ++numberEnemyKilled;
    ui->SetText("txtEnemyKilled", std::to_string(numberEnemyKilled));
    // The property holds the running total, not a step: after three kills it is 3, and that is
    // what the team sum adds up.
    if (RoomService* room = Room())
        room->SetLocalPlayerProperties({{kPlayerPropertyKills, Value(numberEnemyKilled)}});
    // A kill made after the player's own death finds no body to ask for a weapon. It still counts
    // in the total, but this mission event is left out.
    if (const FPSPlayerController* body = LocalPlayer()) DailyMissionEvents::OnlineKill(body->GetCurrWeapon());
    // Comes on top of the event above, so one kill inside the grenade window can report both the
    // held weapon and the grenade slot.
    if (isKillByGrenade) DailyMissionEvents::OnlineKill(PlayerLoadout::kGrenadeSlot);
}

void GameController::IncreateNumberHeadShot() { ++numberHeadShot; }

void GameController::useGrenade() {
    // Two timers per throw: a second throw inside the window opens its own.
    Invoke("GrenadeKillWindowOpens", kGrenadeKillOpens, [this] { isKillByGrenade = true; });
    Invoke("GrenadeKillWindowCloses", kGrenadeKillCloses, [this] { isKillByGrenade = false; });
}

// Forgets the entry only; the object itself is left alone, unlike in DestroyRemoteBody.
void GameController::RemoveEnemyDie(std::int32_t id) { listPlayerInRoom.erase(id); }

void GameController::ShowEnemyDieEff(Vector3 headPosition, const std::string& name) {
    ui->SetText("txtKillNotice", name);
    if (KillFeedback* feedback = GetComponent<KillFeedback>()) feedback->Show(headPosition, name);
}

void GameController::PlaySoundEnemyDie(Vector3 headPosition, std::int32_t characterId) {
    const Transform* camera = sceneCamera;
    if (!camera) return;
    // The picker returns an index from 0 to count - 1, so it must be asked with a count of at
    // least 1.
    const auto clip = DeathVoice::ClipFor(headPosition, camera->position(), characterId, [this](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    });
    if (!clip) return;
    // One sound object is made at the first death that needs it and moved for later ones; if it
    // has been destroyed, a new one is made.
    if (!deathVoice.Get()) {
        GameObject& voice = engine().CreateGameObject("DeathVoice");
        voice.AddComponent<AudioSource>();
        deathVoice = voice.ref();
    }
    GameObject* voice = deathVoice.Get();
    voice->transform().SetPosition(headPosition);
    if (auto* source = voice->GetComponent<AudioSource>()) source->PlayOneShot(AudioClip{*clip});
}

void GameController::ShowBloodSplatterEffect(bool autoHide, std::int32_t enemyId) {
    ui->SetActive("BloodOverlay", true);
    if (GameObject* overlay = ui->Find("BloodOverlay")) {
        // The overlay object is active either way; a blood setting below 2 only switches off its
        // image.
        if (auto* image = overlay->GetComponent<Image>()) image->SetEnabled(GameMaster::SettingBloodEffect() >= 2);
    }
    // A lasting overlay (death) is not taken away by the hide of an earlier hit.
    CancelInvoke("HideBloodSplatterEffect");
    if (autoHide) Invoke("HideBloodSplatterEffect", kBloodOverlaySeconds, [this] { ui->SetActive("BloodOverlay", false); });
    // An id of 0 or less names no enemy, so the direction mark is left as it is.
    if (enemyId <= 0) return;
    const auto found = listPlayerInRoom.find(enemyId);
    GameObject* body = found == listPlayerInRoom.end() ? nullptr : found->second.Get();
    GameObject* indicator = ui->Find("bloodDirection");
    // Without a body or a camera no angle can be worked out, so the mark is hidden instead of
    // showing an old direction.
    if (!body || !sceneCamera) {
        if (indicator) indicator->SetActive(false);
        return;
    }
    if (!indicator) return;
    indicator->SetActive(true);
    const float angle = BloodDirectionAngle(body->transform().position(), sceneCamera->position(),
                                            sceneCamera->eulerAngles().y);
    indicator->transform().SetLocalRotation(Quaternion::Euler(0, 0, angle));
}

void GameController::UpdateBulletLeft(std::int32_t type, std::int32_t left, std::int32_t capacity) {
    bulletLeft[type] = {left, capacity};
}

BulletCount GameController::GetBulletLeft(std::int32_t type) const {
    // Looked up with find so that asking creates no entry; a type that was never updated gives a
    // default BulletCount.
    const auto found = bulletLeft.find(type);
    return found == bulletLeft.end() ? BulletCount{} : found->second;
}

void GameController::HideSniperMode() {
    // The HUD sees the overlay go and puts the field of view back.
    for (const char* name : {"btnSniperZoomClose", "SniperZoomUI", "btnSniperZoom"}) ui->SetActive(name, false);
    ui->SetActive("CrossHair", true);
}

void GameController::ShowSniperMode() {
    ui->SetActive("btnSniperZoomClose", false);
    ui->SetActive("btnSniperZoom", true);
}

void GameController::HideCrossHair() { ui->SetActive("CrossHair", false); }

// ---- Remote bodies

TPSPlayerController* GameController::FindRemoteBody(std::int32_t viewId) const {
    const auto found = listPlayerInRoom.find(viewId);
    if (found == listPlayerInRoom.end()) return nullptr;
    GameObject* object = found->second.Get();
    // An object already marked as destroyed counts as absent, even while the reference can still
    // reach it.
    return object && !object->isDestroyed() ? object->GetComponentInChildren<TPSPlayerController>(true)
                                            : nullptr;
}

// The ids are copied out, so a caller can destroy bodies while going through the list.
std::vector<std::int32_t> GameController::RemoteBodyIds() const {
    std::vector<std::int32_t> ids;
    for (const auto& [id, body] : listPlayerInRoom) {
        if (body.Get()) ids.push_back(id);
    }
    return ids;
}

void GameController::DestroyRemoteBody(std::int32_t viewId) {
    const auto found = listPlayerInRoom.find(viewId);
    if (found == listPlayerInRoom.end()) return;
    if (GameObject* object = found->second.Get()) {
        // Off the network now: a new body under the same id must not lose its view
        // when this one's destruction runs at the end of the frame.
        if (auto* body = object->GetComponentInChildren<TPSPlayerController>(true)) body->DetachFromNetwork();
        Destroy(*object);
    }
    // Erased even when the object was already gone; ClearRemoteBodies depends on this, as its loop
    // would never end otherwise.
    listPlayerInRoom.erase(found);
}

void GameController::ClearRemoteBodies() {
    while (!listPlayerInRoom.empty()) DestroyRemoteBody(listPlayerInRoom.begin()->first);
}

void GameController::OnPlayerLeftRoom(const RoomPlayer& leaving) {
    if (listTeamA.Remove(leaving.actorNumber) || listTeamB.Remove(leaving.actorNumber)) ShowTeamSlots();
    std::vector<std::int32_t> bodies;
    // The ids are collected first because destroying a body erases its entry, which would break
    // the loop over the map.
    for (const auto& [id, body] : listPlayerInRoom) {
        // A view id divided by kViewIdsPerPlayer gives its owner: with 1000 ids per player, view
        // 3002 belongs to actor 3.
        if (id / kViewIdsPerPlayer == leaving.actorNumber) bodies.push_back(id);
    }
    for (const std::int32_t id : bodies) DestroyRemoteBody(id);
}

void GameController::OnDisconnected(DisconnectCause) {
    // A player off the network never respawns; a rejoin spawns it afresh.
    if (respawnRoutine.isValid()) StopCoroutine(respawnRoutine);
    if (killedPanelRoutine.isValid()) StopCoroutine(killedPanelRoutine);
    respawnRoutine = {};
    killedPanelRoutine = {};
    isRespawning = false;
    // The remote bodies go, but gameStatus is left alone, so the match can continue after a
    // rejoin.
    ClearRemoteBodies();
    if (gameStatus != kStatusFinished) isPlayerActive = false;
}

// ---- Pause and leaving

void GameController::OnClickPauseGame() {
    // Only the panels and the music change; the match clock keeps running behind the pause panel.
    ui->SetActive("UIMain", false);
    ui->SetActive("PanelGamePause", true);
    if (GameObject* music = ui->Find("BackgroundSound")) {
        if (auto* source = music->GetComponent<AudioSource>()) source->Stop();
    }
}

void GameController::OnClickContinues() {
    ui->SetActive("PanelGamePause", false);
    ui->SetActive("UIMain", true);
    if (GameObject* music = ui->Find("BackgroundSound")) {
        if (auto* source = music->GetComponent<AudioSource>()) source->Play();
    }
}

void GameController::OnClickExit() {
    if (GameMaster::FirstDailyReward() == 0) GameMaster::SetFirstDailyReward(1);
    // Set before the scene change, so a clock that runs out in the meantime finds the match
    // finished and shows no result.
    gameStatus = kStatusFinished;
    ReleaseFreeTrialRifle(false);
    // The body and the remote bodies are dealt with before Disconnect, while the room can still be
    // told.
    if (FPSPlayerController* body = LocalPlayer()) body->RemoveFromNetwork();
    ClearRemoteBodies();
    if (RoomService* room = Room()) room->Disconnect();
    GameMaster::CountAdOccasion();
    engine().LoadScene(kHomeScene);
}

// The same way out as OnClickExit, but the trial rifle is not released and no ad occasion is
// counted.
void GameController::OnClickExitNoAds() {
    if (GameMaster::FirstDailyReward() == 0) GameMaster::SetFirstDailyReward(1);
    gameStatus = kStatusFinished;
    if (FPSPlayerController* body = LocalPlayer()) body->RemoveFromNetwork();
    ClearRemoteBodies();
    if (RoomService* room = Room()) room->Disconnect();
    engine().LoadScene(kHomeScene);
}

void GameController::OnClickExitRoom() {
    // Only asks to leave the room; the scene and gameStatus are not changed here.
    if (RoomService* room = Room()) room->LeaveRoom();
}

}  // namespace sf
