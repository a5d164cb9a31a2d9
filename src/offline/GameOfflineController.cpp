/*
 * Runs one offline mission, from placing the player to paying the reward and returning home. Awake
 * makes the controller reachable through staticScript and Services, Start loads the mission and
 * starts the first wave, and Update drives the timers for later waves and ammunition items.
 * Zombies report their deaths back, and those counts decide when to refill and when the mission is
 * cleared. gameStatus is the gate: ClearMission and ShowPlayerDie act only while it says playing
 * and then end it, so a mission has one outcome. Delayed calls then open a result panel, whose
 * buttons lead to PayAndLeave.
 */
#include "offline/GameOfflineController.h"

#include <algorithm>
#include <cmath>

#include "combat/FPSPlayerOfflineController.h"
#include "combat/ShotEffects.h"
#include "combat/WeaponBehaviour.h"
#include "effects/MoveCoin.h"
#include "match/ResultPresentation.h"
#include "offline/MissionProgress.h"
#include "offline/OfflineHud.h"
#include "offline/OfflineRandom.h"
#include "offline/ZombieController.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "base/Log.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Services.h"
#include "platform/engine/Transform.h"
#include "platform/graphics/GraphicsSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "session/CheckedPrefs.h"
#include "session/DailyMissionEvents.h"
#include "session/GameMaster.h"
#include "session/Localize.h"
#include "session/ProfileKeys.h"

namespace sf {
namespace {

// ListEnemyInScene returns a reference, so it needs a list that outlives the call even when no
// controller exists.
const std::vector<ObjectRef<GameObject>> kNoEnemies;

// Follows the current rounding mode, by default ties to even: 62.5 becomes 62 and 63.5 becomes 64.
std::int32_t RoundHalfEven(float value) { return static_cast<std::int32_t>(std::nearbyint(value)); }

// Keeps every index into bulletLeft valid: types such as -1 or 7 share slot 0 instead of reaching
// outside it.
std::size_t BulletSlot(std::int32_t type) {
    return type >= 0 && type < 5 ? static_cast<std::size_t>(type) : 0;
}

}  // namespace

// Defined here because deleting the owned ShotEffects needs its complete type.
GameOfflineController::GameOfflineController() = default;

GameOfflineController::~GameOfflineController() {
    // Clears the pointer only if it is still this object's, so a newer controller that has taken
    // it over stays reachable.
    if (staticScript == this) staticScript = nullptr;
}

const std::vector<ObjectRef<GameObject>>& GameOfflineController::ListEnemyInScene() {
    return staticScript ? staticScript->listEnemyInScene : kNoEnemies;
}

// Gives null before the player is placed, if its template could not be built, or when the body is
// gone, so callers have to check.
FPSPlayerOfflineController* GameOfflineController::PlayerBody() const {
    GameObject* body = player.Get();
    return body ? body->GetComponent<FPSPlayerOfflineController>() : nullptr;
}

// EnemyAlertController reads staticScript in its own Start, which is why it is set here and not in
// Start. The music clip is only prepared; it plays once the volumes are applied.
void GameOfflineController::Awake() {
    staticScript = this;
    engine().SetTargetFrameRate(60);
    effects = std::make_unique<ShotEffects>(engine());
    soundSource = gameObject().AddComponent<AudioSource>();
    musicSource = gameObject().AddComponent<AudioSource>();
    if (musicSource) {
        musicSource->clip = AudioClip{"Music_Zombies"};
        musicSource->loop = true;
    }
    // The same object serves four interfaces, and OnDestroy has to take back each one registered
    // here.
    Services::Set<CombatMatch>(this);
    Services::Set<FirstPersonMatch>(this);
    Services::Set<FirstPersonOfflineMatch>(this);
    Services::Set<EnemyMatch>(this);
}

// Each service is withdrawn only if it still points at this controller, so one registered by a
// later controller is left alone. Has is asked first, so Get is reached only for a registered
// service.
void GameOfflineController::OnDestroy() {
    if (Services::Has<CombatMatch>() && Services::Get<CombatMatch>() == this)
        Services::Set<CombatMatch>(nullptr);
    if (Services::Has<FirstPersonMatch>() && Services::Get<FirstPersonMatch>() == this)
        Services::Set<FirstPersonMatch>(nullptr);
    if (Services::Has<FirstPersonOfflineMatch>() && Services::Get<FirstPersonOfflineMatch>() == this)
        Services::Set<FirstPersonOfflineMatch>(nullptr);
    if (Services::Has<EnemyMatch>() && Services::Get<EnemyMatch>() == this)
        Services::Set<EnemyMatch>(nullptr);
    if (staticScript == this) staticScript = nullptr;
}

void GameOfflineController::Start() {
    // Only the first template is random; SpawnZombie then goes through them in order. With three
    // templates and a draw of 2, the zombies use 2, 0, 1, 2 and so on.
    enemyIndex = OfflineRandom::Shared().Range(0, static_cast<int>(zombieTemplates.size()));
    ApplyVolumes();
    if (effects) effects->LoadBloodSetting();

    const std::int32_t missionId = GameMaster::staticScript ? GameMaster::CurrMissionid() : 0;
    if (const auto mission = LoadMissionInfo(engine().resources(), missionId, true)) {
        currMissInfo = *mission;
        isMissionLoaded = true;
    } else {
        LogError("GameOfflineController: mission " + std::to_string(missionId) +
                 " cannot be played; no zombie will come");
        // An unreadable mission leaves an empty record, so the scene still gets its player and
        // panels. The id is kept for the messages that follow.
        currMissInfo = MissionInfo{};
        currMissInfo.MissionId = missionId;
    }
    totalEnemy = currMissInfo.ZombieNumber;
    maxEnemyNumber = currMissInfo.MaxZombieOnMap;
    // A wave starts when fewer than this many are alive and then fills up to the maximum: with
    // MaxZombieOnMap 6 it starts at 3 alive and goes up to 6. MaxZombieOnMap has to be at least 3,
    // or no count falls below the threshold.
    minEnemyNumber = currMissInfo.MaxZombieOnMap - 2;

    // The HUD comes before the player because PlacePlayer looks up imgHpBar by name once and hands
    // what it finds to the player's script.
    BuildOfflineHud(engine());
    PlacePlayer();
    BuildResultPanel();

    for (const Vector3 point : ParseSpawnPoints(currMissInfo.ListSpawPos)) {
        listSpawPosEnemy.push_back(point);
        // Ammunition items use the same points as the zombies, one unit higher. They need their
        // own list because AddRestoreItem uses its points up.
        listRestoreBullet.push_back(point + Vector3{0, 1, 0});
    }
    if (isMissionLoaded && listSpawPosEnemy.empty())
        LogError("GameOfflineController: mission " + std::to_string(missionId) +
                 " has no readable spawn point");

    timeToCheckEnemyNumber = kWaveCheckSeconds;
    // The first wave is started directly instead of waiting for the timer. The routine copies the
    // spawn list when it begins, so the list has to be filled by now.
    StartCoroutine(AddEnemyRoutine());
    if (musicSource) musicSource->Play();

    if (GameMaster::staticScript) {
        // The map is the hundreds part of the mission id: 209 / 100 gives 2.
        GameMaster::LogEventAction("mission_play_map_" + std::to_string(missionId / 100));
        // A trial is charged when the mission starts, so leaving early does not give the turn
        // back.
        if (GameMaster::FreeTrialGunId() > 0)
            GameMaster::SetFreeGunTrialCountdown(GameMaster::FreeGunTrialCountdown() - 1);
    }
}

// Reads the start pose, builds the player there and hangs the scene camera on it. Text that cannot
// be read is logged and replaced, so a bad mission record still gives a playable position.
void GameOfflineController::PlacePlayer() {
    const auto start = ParseMissionVector(currMissInfo.PlayerStartPos);
    Vector3 position;
    if (start) {
        position = *start;
    } else {
        // Falls back to the map's own marker, and to the origin if the map has none.
        GameObject* fallback = engine().Find("PlayerStartPos", true);
        position = fallback ? fallback->transform().position() : Vector3::Zero();
        LogError("GameOfflineController: mission " + std::to_string(currMissInfo.MissionId) +
                 " has no readable PlayerStartPos ('" + currMissInfo.PlayerStartPos +
                 "'); the map's player start is used");
    }
    const auto angles = ParseMissionVector(currMissInfo.PlayerStartRot);
    // An empty rotation is accepted silently as facing forward; only text that is present but
    // unreadable is reported.
    if (!angles && !currMissInfo.PlayerStartRot.empty())
        LogError("GameOfflineController: PlayerStartRot '" + currMissInfo.PlayerStartRot +
                 "' is not three numbers; facing forward");
    const Quaternion rotation = angles ? Quaternion::Euler(*angles) : Quaternion::Identity();

    GameObject* body = engine().Instantiate(playerTemplate, position, rotation);
    // The player reference then stays empty, and the rest of the controller meets a null body
    // through its checks.
    if (!body) return;
    player = body->ref();
    auto* script = body->GetComponent<FPSPlayerOfflineController>();
    if (!script) script = body->AddComponent<FPSPlayerOfflineController>();
    if (GameMaster::staticScript) script->SetHpMax(GameMaster::CurrLevelInfo().HpMax);
    if (GameObject* bar = engine().Find("imgHpBar", true)) script->hpBar = bar->GetComponent<Image>();
    // playerHp is a fraction, 1 meaning full; ShowClearResult multiplies it by 100 for display.
    playerHp = 1;

    if (GameObject* camera = engine().Find("sceneCamera", true)) {
        // Without a CameraPos mount the camera hangs on the body's root.
        Transform* mount = body->transform().Find("CameraPos");
        camera->transform().SetParent(mount ? mount : &body->transform(), false);
        // Clearing the local pose puts the camera exactly on its mount, whatever pose it had in
        // the scene.
        camera->transform().SetLocalPosition(Vector3::Zero());
        camera->transform().SetLocalRotation(Quaternion::Identity());
    }
}

void GameOfflineController::Update() {
    const float deltaTime = engine().time().deltaTime;
    // Once the mission has ended, no wave, item or pause can start from here.
    if (gameStatus != kStatusPlaying) return;
    if (FPSPlayerOfflineController* body = PlayerBody(); body && body->TakePauseRequest()) OnClickPause();
    // Asked every frame because changing weapons changes the counter without any new ammunition
    // report.
    ShowBulletLeft();
    timeToCheckEnemyNumber -= deltaTime;
    // The timer keeps running below zero while a wave is being added, so an overdue check happens
    // in the first frame after the routine ends.
    if (timeToCheckEnemyNumber < 0 && !isAddingEnemy) {
        timeToCheckEnemyNumber = kWaveCheckSeconds;
        StartCoroutine(AddEnemyRoutine());
    }
    timeToAddRestoreItem -= deltaTime;
    if (timeToAddRestoreItem <= 0) {
        // Only one item lies on the map at a time. The timer is drawn again either way, giving
        // 40.0 to 60.0 s until the next try.
        if (restoreBulletNumber <= 0) AddRestoreItem();
        timeToAddRestoreItem = static_cast<float>(OfflineRandom::Shared().Range(400, 601)) / 10.0f;
    }
}

// Adds zombies one by one, with a pause after each. isAddingEnemy stays set for the whole run, so
// Update cannot start a second wave on top of this one.
Routine GameOfflineController::AddEnemyRoutine() {
    isAddingEnemy = true;
    if (addEnemyNumber < totalEnemy && currEnemyNumber < minEnemyNumber) {
        // A copy, so that points used in this wave are free again in the next. Within a wave each
        // point serves once: with 4 points a wave adds at most 4 zombies, whatever the maximum
        // allows.
        std::vector<Vector3> freePoints = listSpawPosEnemy;
        // Every spawn is checked for a free point and a template before it is made.
        while (gameStatus == kStatusPlaying && !freePoints.empty() && !zombieTemplates.empty() &&
               addEnemyNumber < totalEnemy && currEnemyNumber < maxEnemyNumber) {
            const int drawn = OfflineRandom::Shared().Range(0, static_cast<int>(freePoints.size()));
            SpawnZombie(freePoints[static_cast<std::size_t>(drawn)]);
            freePoints.erase(freePoints.begin() + drawn);
            // Zombies can die and the mission can end during the wait, so the loop tests its
            // counts and the status again before each spawn.
            co_await WaitForSeconds(kSpawnSeconds);
        }
    }
    // Also reached when no wave was needed, so the flag is held for at least this long.
    co_await WaitForSeconds(kSpawnSeconds);
    isAddingEnemy = false;
}

// Builds one zombie and hands it the mission's strength and the player to chase. currEnemyNumber
// counts those alive, addEnemyNumber all that were ever started; the second is what keeps the
// mission within totalEnemy.
void GameOfflineController::SpawnZombie(Vector3 point) {
    // Wraps round after the last template. The caller has checked that the list is not empty, so
    // index 0 exists.
    if (enemyIndex < 0 || enemyIndex >= static_cast<std::int32_t>(zombieTemplates.size())) enemyIndex = 0;
    const std::string& path = zombieTemplates[static_cast<std::size_t>(enemyIndex)];
    ++enemyIndex;
    // A template that cannot be built still counts, or the mission could never be cleared.
    ++currEnemyNumber;
    ++addEnemyNumber;
    GameObject* zombie = engine().Instantiate(path, point, Quaternion::Identity());
    if (!zombie) {
        LogError("GameOfflineController: zombie template " + path + " missing; the zombie counts as killed");
        // The failed zombie moves straight from alive to dead. If it was the last one, the mission
        // is cleared here, since no death will be reported for it.
        --currEnemyNumber;
        ++dieEnemyNumber;
        if (dieEnemyNumber >= totalEnemy) ClearMission();
        return;
    }
    listEnemyInScene.push_back(zombie->ref());
    auto* script = zombie->GetComponent<ZombieController>();
    if (!script) script = zombie->AddComponent<ZombieController>();
    script->SetEnemyId(kOfflineEnemyId);
    script->SetParams(currMissInfo.ZombieHp, currMissInfo.ZombieDamage);
    GameObject* body = player.Get();
    script->SetPlayerTransform(body ? &body->transform() : nullptr);
}

// A point is taken out of the list when drawn, so each one serves once per mission, and when all
// are used no more items come.
void GameOfflineController::AddRestoreItem() {
    if (listRestoreBullet.empty()) return;
    const int drawn = OfflineRandom::Shared().Range(0, static_cast<int>(listRestoreBullet.size()));
    const Vector3 point = listRestoreBullet[static_cast<std::size_t>(drawn)];
    listRestoreBullet.erase(listRestoreBullet.begin() + drawn);
    // Only an item that was really built counts as lying on the map; otherwise Update would wait
    // for one that does not exist.
    if (engine().Instantiate(restoreBulletTemplate, point, Quaternion::Identity())) ++restoreBulletNumber;
}

void GameOfflineController::DecreaseRestoreBulletNumber() {
    // The wait starts anew when an item goes, so the next one comes 40 to 60 s after that, not at
    // whatever was left on the old timer.
    timeToAddRestoreItem = static_cast<float>(OfflineRandom::Shared().Range(400, 601)) / 10.0f;
    restoreBulletNumber = std::max(0, restoreBulletNumber - 1);
}

// Takes the zombie off the list that the danger indicators read. The counts are left to
// DecreaseEnemyNumber, so a death needs both calls.
void GameOfflineController::RemoveEnemyFromList(Transform& enemy) {
    // The upper bound is excluded, so the clip is one of 1 to 3.
    PlaySound("Zombie_Death_" + std::to_string(OfflineRandom::Shared().Range(1, 4)));
    GameObject* target = &enemy.gameObject();
    std::erase_if(listEnemyInScene, [target](const ObjectRef<GameObject>& entry) {
        GameObject* object = entry.Get();
        // Entries whose object is already gone are dropped in the same pass.
        return !object || object == target;
    });
}

void GameOfflineController::DecreaseEnemyNumber() {
    currEnemyNumber = std::max(0, currEnemyNumber - 1);
    ++dieEnemyNumber;
    // Guards the division. With 20 zombies in all and 5 dead, the bar stands at 0.75.
    if (totalEnemy > 0)
        SetFill("enemuHpBar",
                static_cast<float>(totalEnemy - dieEnemyNumber) / static_cast<float>(totalEnemy));
    if (dieEnemyNumber >= totalEnemy) ClearMission();
}

void GameOfflineController::IncreaseHeadshotCounter() {
    // A head shot that lands after the end must not change the result.
    if (gameStatus != kStatusPlaying) return;
    ++headshotCounter;
    PlaySound("Headshot");
}

void GameOfflineController::updateHpBar(float value) {
    playerHp = value;
    SetFill("imgHpBar", value);
}

void GameOfflineController::ShowBloodSplatterEffect(bool autoHide, std::int32_t enemyId, Vector3 position) {
    ShowBloodSplatterEffect(autoHide, enemyId);
    // An id of 0 or less leaves the direction marker as it was; the splatter and the hp bar are
    // still updated.
    if (enemyId > 0) {
        // The marker turns toward the attacker as the danger indicators do, seen from the camera.
        GameObject* marker = SceneObject("imgHitDirection");
        GameObject* camera = engine().Find("sceneCamera", true);
        if (marker && camera) {
            const Vector3 eye = camera->transform().position();
            const float angle = std::atan2(position.z - eye.z, position.x - eye.x) * kRadiansToDegrees +
                                camera->transform().eulerAngles().y;
            marker->transform().SetLocalEulerAngles({0, 0, angle});
            marker->SetActive(true);
        }
    }
    // The hp the clear is judged by follows every hit.
    if (FPSPlayerOfflineController* body = PlayerBody(); body && body->HpMax() > 0)
        updateHpBar(static_cast<float>(body->Hp()) / static_cast<float>(body->HpMax()));
}

void GameOfflineController::ShowBloodSplatterEffect(bool autoHide, std::int32_t enemyId) {
    (void)enemyId;
    SetObjectActive("imgBloodSplatter", true);
    // Drops the hide planned by an earlier hit. Without this, a second hit 0.9 s after the first
    // would be shown for only 0.1 s.
    CancelInvoke("HideBloodSplatter");
    if (autoHide) {
        Invoke("HideBloodSplatter", 1.0f, [this] {
            SetObjectActive("imgBloodSplatter", false);
            if (GameObject* marker = engine().Find("imgHitDirection", true)) marker->SetActive(false);
        });
    }
}

// Leads to the same end as ShowPlayerDie, whose status check makes the second of two calls do
// nothing.
void GameOfflineController::ShowPanelKilled(std::int32_t enemyId, Vector3 position, Vector3 forward) {
    ShowPlayerDie(enemyId, position, forward);
}

// Ends the mission as lost: the view drops to the ground, the game over panel opens after 2 s, and
// its close button appears 2 s after that.
void GameOfflineController::ShowPlayerDie(std::int32_t enemyId, Vector3 position, Vector3 forward) {
    (void)enemyId;
    if (gameStatus != kStatusPlaying) return;
    gameStatus = kStatusEnded;
    playerHp = 0;
    PlaySound("Player_Death");
    SetObjectActive("UIMain", false);
    if (GameObject* camera = engine().Find("sceneCamera", true)) {
        // The camera must leave the body before the body is switched off below, or it would go off
        // with it.
        camera->transform().SetParent(nullptr, true);
        Vector3 flat{forward.x, 0, forward.z};
        // Looking straight up or down leaves nothing once the height is removed, so a fixed
        // direction stands in for it.
        if (flat.SqrMagnitude() < 1e-8f) flat = Vector3::Forward();
        // A tilt of 30 to 45 degrees, as the upper bound is excluded.
        const float roll = static_cast<float>(OfflineRandom::Shared().Range(30, 46));
        camera->transform().SetPositionAndRotation(
            position + Vector3{0, 0.4f, 0}, Quaternion::LookRotation(flat) * Quaternion::Euler(0, 0, roll));
    }
    if (GameObject* body = player.Get()) body->SetActive(false);
    // A hide still pending from the last hit would otherwise remove the splatter that is to stay
    // on screen.
    CancelInvoke("HideBloodSplatter");
    SetObjectActive("imgBloodSplatter", true);
    Invoke("ShowGameOver", 2.0f, [this] {
        if (GameMaster::staticScript) GameMaster::EndFreeTrialOfRifleInUse();
        if (GameMaster::staticScript) DailyMissionEvents::OfflineGameEnded(dieEnemyNumber);
        if (musicSource) musicSource->Stop();
        PlaySound("Defeat");
        SetText("txtNumberEnemyKilledLose", std::to_string(dieEnemyNumber));
        SetText("txtNumberHeadShotLose", std::to_string(headshotCounter));
        SetObjectActive("PanelGameOver", true);
        Invoke("OfferCloseLose", 2.0f, [this] {
            if (GameMaster::staticScript) GameMaster::CountAdOccasion();
            SetObjectActive("btnCloseFinishPanelLose", true);
            isCloseOffered = true;
        });
    });
}

// Ends the mission as won. It can be reached from a reported death or from SpawnZombie, and the
// status check lets only the first call through.
void GameOfflineController::ClearMission() {
    if (gameStatus != kStatusPlaying) return;
    gameStatus = kStatusEnded;
    // Healing does not report to the controller, so the hp of the result is read from the body.
    // (A body that has not started yet reads 0 hp; the placement's full hp stands then.)
    if (FPSPlayerOfflineController* body = PlayerBody(); body && body->HpMax() > 0 && body->Hp() > 0)
        playerHp = static_cast<float>(body->Hp()) / static_cast<float>(body->HpMax());
    SetObjectActive("UIMain", false);
    // Detached before the body goes inactive, so that the view remains during the 2 s before the
    // result.
    if (GameObject* camera = engine().Find("sceneCamera", true)) camera->transform().SetParent(nullptr, true);
    if (GameObject* body = player.Get()) body->SetActive(false);
    Invoke("ShowClearResult", 2.0f, [this] { ShowClearResult(); });
}

// Turns the final counts into stars and a reward, stores the progress and opens the panel. The
// coins and experience are only worked out here; PayAndLeave adds them to the profile.
void GameOfflineController::ShowClearResult() {
    if (GameMaster::staticScript) GameMaster::EndFreeTrialOfRifleInUse();
    if (GameMaster::staticScript) DailyMissionEvents::OfflineGameEnded(dieEnemyNumber);
    if (musicSource) musicSource->Stop();
    // playerHp 0.625 makes 62.5 and is shown as 62.
    SetText("txtHPWin", std::to_string(RoundHalfEven(playerHp * 100)));
    SetText("txtNumberEnemyKilled", std::to_string(dieEnemyNumber));
    SetText("txtNumberHeadShot", std::to_string(headshotCounter));
    stars = MissionStars(playerHp, headshotCounter, totalEnemy);

    CheckedPrefs* prefs = GameMaster::staticScript ? GameMaster::Prefs() : nullptr;
    const std::int32_t missionId = currMissInfo.MissionId;
    if (prefs) {
        const std::int32_t unlockMission =
            ReadUnlockMission(prefs->GetInt(kUserUnlockMission.key, kUserUnlockMission.defaultValue));
        MissionScores scores =
            ReadMissionScores(prefs->GetString(kUserListMission.key, kUserListMission.defaultValue));
        // The reward is worked out from the unlock state and stars stored before this run, so it
        // has to come before both are overwritten below.
        const MissionReward reward =
            ClearReward(currMissInfo, unlockMission, StarsOf(scores, missionId), stars);
        bonusExp = reward.exp;
        bonusCoin = reward.coin;

        const std::int32_t next = currMissInfo.UnlockNextMission;
        // The unlock only moves forward: replaying an old mission neither lowers it nor logs these
        // events again.
        if (unlockMission < next) {
            prefs->SetInt(kUserUnlockMission.key, next);
            GameMaster::LogEventAction("mission_unlock_map_" + std::to_string(next / 100));
            constexpr std::array<std::int32_t, 4> kLastOfMap = {110, 209, 309, 409};
            for (std::size_t map = 0; map < kLastOfMap.size(); ++map) {
                // The position in the table gives the map number: a next mission of 209 sits at
                // index 1 and logs mission_clear_map_2.
                if (next == kLastOfMap[map])
                    GameMaster::LogEventAction("mission_clear_map_" + std::to_string(map + 1));
            }
        }
        RecordMissionStars(scores, missionId, stars);
        prefs->SetString(kUserListMission.key, WriteMissionScores(scores));
    }
    // The panel opens at zero with its stars hidden, because the presentation counts up and shows
    // them one at a time.
    SetText("txtBonusExp", "0");
    SetText("txtBonusCoin", "0");
    for (int star = 1; star <= 3; ++star) SetObjectActive("imgStar" + std::to_string(star), false);
    SetObjectActive("PanelGameClear", true);
    PlaySound("Victory");
    StartCoroutine(PlayVictoryPresentation());
}

// Plays the list of timed steps that ends with the buttons on offer. Stars, sums and buttons
// change only when their step falls due.
Routine GameOfflineController::PlayVictoryPresentation() {
    // The double-reward button is offered after every mission: never the five-fold one.
    const std::vector<ResultStep> steps = ResultPresentation::Victory(stars, bonusExp, bonusCoin, 1);
    // Steps are applied by the time since the panel opened, so counting up never lags
    // behind the script when frames are longer than its 0.03 s steps.
    double elapsed = 0;
    for (std::size_t next = 0; next < steps.size();) {
        // Applies every step that is due before waiting again. If steps fall at 0.03, 0.06 and
        // 0.09 s and one frame takes 0.1 s, all three are applied in the same frame.
        for (; next < steps.size() && steps[next].atSeconds <= elapsed; ++next) {
            const ResultStep& step = steps[next];
            switch (step.kind) {
                case ResultStep::Kind::ShowStar:
                    SetObjectActive("imgStar" + std::to_string(step.value), true);
                    PlaySound("Star");
                    break;
                case ResultStep::Kind::ShowExp:
                    SetText("txtBonusExp", std::to_string(step.value));
                    break;
                case ResultStep::Kind::ShowCoin:
                    SetText("txtBonusCoin", std::to_string(step.value));
                    break;
                case ResultStep::Kind::ShowButtons:
                    if (GameMaster::staticScript) GameMaster::CountAdOccasion();
                    SetObjectActive("btnCloseFinishPanel", true);
                    SetObjectActive("btnCloseFinishPanelX2", true);
                    isCloseOffered = true;
                    break;
            }
        }
        // No wait follows the last step, so the routine ends in the frame that applies it.
        if (next < steps.size()) {
            co_await NextFrame();
            elapsed += engine().time().deltaTime;
        }
    }
}

// Makes sure a result panel exists, then translates its captions and connects its buttons by
// object name. Names the scene lacks are passed over without a message.
void GameOfflineController::BuildResultPanel() {
    // The template is used only when the scene brings no panel of its own, and only if it is
    // available.
    if (!engine().Find("PanelGameClear", true) && engine().templates().Contains(kResultTemplate))
        engine().Instantiate(kResultTemplate, {}, Quaternion::Identity());
    const std::pair<const char*, const char*> captions[] = {
        {"ClearTitle", "RESULT_VICTORY"},
        {"GameOverTitle", "RESULT_DEFEAT"},
        {"txtNumberEnemyKilledCaption", "RESULT_KILLS"},
        {"txtNumberHeadShotCaption", "RESULT_HEADSHOTS"},
        {"txtHPWinCaption", "RESULT_HP"},
        {"txtNumberEnemyKilledLoseCaption", "RESULT_KILLS"},
        {"txtNumberHeadShotLoseCaption", "RESULT_HEADSHOTS"},
        {"btnCloseFinishPanelLabel", "RESULT_CLAIM"},
        {"btnCloseFinishPanelX2Label", "RESULT_CLAIM_X2"},
        {"btnCloseFinishPanelLoseLabel", "RESULT_CLAIM"}};
    for (const auto& [name, key] : captions) {
        if (GameObject* object = engine().Find(name, true)) {
            if (auto* label = object->GetComponent<Label>()) label->SetText(Localize::translate(key));
        }
    }
    const std::pair<const char*, void (GameOfflineController::*)()> buttons[] = {
        {"btnCloseFinishPanel", &GameOfflineController::OnClickCloseFinishPanel},
        {"btnCloseFinishPanelX2", &GameOfflineController::OnClickCloseFinishPanelX2},
        {"btnCloseFinishPanelLose", &GameOfflineController::OnClickCloseFinishPanelLose}};
    for (const auto& [name, handler] : buttons) {
        GameObject* object = engine().Find(name, true);
        // The method pointer is copied into the listener, because the table it comes from is gone
        // by the time a button is clicked.
        if (Button* button = object ? object->GetComponent<Button>() : nullptr)
            button->onClick.AddListener([this, handler = handler] { (this->*handler)(); });
    }
}

// Creates one coin image per frame, so a large reward becomes a stream and not one burst.
Routine GameOfflineController::FlyCoins(std::int32_t count) {
    GameObject* canvas = engine().Find("OfflineResult", true);
    const Device* device = Services::Has<Device>() ? Services::Get<Device>() : nullptr;
    const ScreenSize screen = device ? device->GetScreenSize() : ScreenSize{1334, 750};
    // At least 1 each, so that the divisions below cannot be by zero.
    const float width = static_cast<float>(std::max(screen.width, 1));
    const float height = static_cast<float>(std::max(screen.height, 1));
    // Turns screen pixels into canvas units, by height on wide screens and by width on the rest.
    // 1334 x 750 gives 1; 2400 x 1080, with a ratio of 2.22, gives about 0.69 and a canvas of
    // about 1667 x 750.
    const float k = width / height > 1.8f ? 750.0f / height : 1334.0f / width;
    const Vector2 centre{width * k / 2, height * k / 2};
    OfflineRandom& random = OfflineRandom::Shared();
    for (std::int32_t i = 0; i < count; ++i) {
        GameObject& sprite = engine().CreateGameObject("MoveCoinEff");
        if (canvas) sprite.transform().SetParent(&canvas->transform(), false);
        auto* rect = sprite.AddComponent<RectTransform>();
        rect->SetAnchors({0, 0});
        rect->SetSizeDelta({36, 36});
        auto* image = sprite.AddComponent<Image>();
        image->sprite = "UI/coin";
        image->color = Color{1.0f, 0.8f, 0.15f, 1};
        // The coins are decoration and must not catch touches meant for what lies beneath.
        image->raycastTarget = false;
        const Vector2 start = centre + Vector2{random.Value(-400, 400), random.Value(-200, 200)};
        rect->SetAnchoredPosition(start);
        sprite.AddComponent<MoveCoinEff>()->StartMove(start.x, start.y, centre.x + random.Value(-100, 100),
                                                      height * k + 20, 1, random.Value(-1000, 1000),
                                                      random.Value(-500, -100), random.Value(1.5f, 4.0f),
                                                      static_cast<std::uint32_t>(random.Range(0, 1 << 30)));
        co_await NextFrame();
    }
}

// Adds the bonus times factor to the profile and goes home. The buttons disappear first, so the
// player cannot claim again while the coins fly.
void GameOfflineController::PayAndLeave(std::int32_t factor) {
    SetObjectActive("btnCloseFinishPanel", false);
    SetObjectActive("btnCloseFinishPanelX2", false);
    if (GameMaster::staticScript) {
        // Computed in 64 bits and then limited: 2147483000 coins plus 1000 x 2 stops at 2147483647
        // instead of overflowing.
        const auto add = [factor](std::int32_t base, std::int32_t amount) {
            return static_cast<std::int32_t>(
                std::clamp<std::int64_t>(std::int64_t{base} + std::int64_t{amount} * factor, 0, INT32_MAX));
        };
        GameMaster::SetUserCoin(add(GameMaster::UserCoin(), bonusCoin));
        GameMaster::SetUserExp(add(GameMaster::UserExp(), bonusExp));
    }
    // The wait covers the coins' flight, 0.02 s a coin paid.
    const std::int32_t paidCoins = bonusCoin * factor;
    // Nothing is paid twice: the buttons are gone and the reward is spent.
    bonusCoin = 0;
    // paidCoins was taken before this, because the flight and the wait still need the amount.
    bonusExp = 0;
    // With no coins to show there is nothing to wait for.
    if (paidCoins <= 0) {
        LeaveToHome();
        return;
    }
    PlaySound("Coin_Earn");
    StartCoroutine(FlyCoins(paidCoins));
    // 150 coins wait 150 x 0.02 + 2 = 5 s.
    Invoke("LeaveToHome", static_cast<float>(paidCoins) * kCoinFlightSeconds + 2.0f,
           [this] { LeaveToHome(); });
}

void GameOfflineController::OnClickCloseFinishPanel() {
    // While a doubled claim is pending the single one is refused, so the reward cannot be taken
    // both ways.
    if (gameStatus != kStatusEnded || isRequestDoubleReward) return;
    PlaySound("Click");
    PayAndLeave(1);
}

// Only notes the request; the doubled reward is paid in OnRewardedVideoCompleted.
void GameOfflineController::OnClickCloseFinishPanelX2() {
    if (gameStatus != kStatusEnded) return;
    isRequestDoubleReward = true;
    PlaySound("Click");
    if (GameMaster::staticScript) GameMaster::LogEventAction("view_reward_win_claimx2");
    if (!GameMaster::staticScript || !GameMaster::AdRewardIsLoaded()) {
        // With no ad ready the request is withdrawn, so that the single claim works again.
        isRequestDoubleReward = false;
        SetObjectActive("PanelReloadAd", true);
    }
}

void GameOfflineController::OnRewardedVideoCompleted() {
    if (!isRequestDoubleReward) return;
    // Cleared before paying, so a second completion report finds no request and pays nothing.
    isRequestDoubleReward = false;
    PayAndLeave(2);
}

void GameOfflineController::OnClickCloseFinishPanelLose() {
    // PayAndLeave hides only the buttons of the victory panel, so this one is hidden here.
    SetObjectActive("btnCloseFinishPanelLose", false);
    PayAndLeave(1);
}

void GameOfflineController::LeaveToHome() {
    // The scale is set on the engine, so a value of 0 left by a pause has to be undone before the
    // next scene.
    engine().SetTimeScale(1);
    gameStatus = kStatusEnded;
    engine().LoadScene(kHomeSceneIndex);
}

void GameOfflineController::OnClickPause() {
    // A mission that has ended cannot be paused, which keeps the pause panel off the result.
    if (gameStatus != kStatusPlaying || isPaused) return;
    isPaused = true;
    PlaySound("Click");
    if (musicSource) musicSource->Stop();
    engine().SetTimeScale(0);
    SetObjectActive("UIMain", false);
    SetObjectActive("PanelGamePause", true);
}

void GameOfflineController::OnClickContinue() {
    // Without a pause in force this must do nothing, or it would show the main HUD again over a
    // result.
    if (!isPaused) return;
    isPaused = false;
    PlaySound("Click");
    if (musicSource) musicSource->Play();
    engine().SetTimeScale(1);
    SetObjectActive("UIMain", true);
    SetObjectActive("PanelGamePause", false);
}

// Settings are percentages: 50 becomes a volume of 0.5. Without a GameMaster the volumes stay as
// they are.
void GameOfflineController::ApplyVolumes() {
    if (!GameMaster::staticScript) return;
    AudioListener::SetVolume(static_cast<float>(GameMaster::SettingSoundEffect()) / 100.0f);
    if (musicSource) musicSource->SetVolume(static_cast<float>(GameMaster::SettingSoundBackground()) / 100.0f);
}

void GameOfflineController::ApplySettings() {
    ApplyVolumes();
    if (effects) effects->LoadBloodSetting();
    if (!GameMaster::staticScript) return;
    if (GameObject* overlay = engine().Find("imgBloodSplatter", true)) {
        // Switches the picture, not its object: hits turn the object on and off, and the setting
        // decides whether anything is drawn.
        if (Image* image = overlay->GetComponent<Image>()) image->SetEnabled(GameMaster::SettingBloodEffect() >= 2);
    }
    ApplyGraphicsSettings(GameMaster::SettingQuality(), GameMaster::SettingShadow());
}

// Leaves without a result: no reward is paid and no finished game is reported to the daily
// missions, but the rifle trial ends as it does after a win or a loss.
void GameOfflineController::OnClickExit() {
    engine().SetTimeScale(1);
    isPaused = false;
    gameStatus = kStatusEnded;
    PlaySound("Click");
    if (GameMaster::staticScript) {
        GameMaster::EndFreeTrialOfRifleInUse();
        // Only 0 is raised to 1; any other value is kept.
        if (GameMaster::FirstDailyReward() == 0) GameMaster::SetFirstDailyReward(1);
        GameMaster::CountAdOccasion();
    }
    engine().LoadScene(kHomeSceneIndex);
}

// Counts are stored for whichever weapon reports them, and ShowBulletLeft decides whether that
// weapon is the one on screen.
void GameOfflineController::UpdateBulletLeft(std::int32_t type, std::int32_t left, std::int32_t capacity) {
    bulletLeft[BulletSlot(type)] = {left, capacity};
    ShowBulletLeft();
}

void GameOfflineController::ShowBulletLeft() {
    // One counter on screen: the weapon in hand's (each weapon reports its own counts).
    const FPSPlayerOfflineController* body = PlayerBody();
    const WeaponBehaviour* weapon = body ? body->GetScriptCurrWeapon() : nullptr;
    // With no weapon in hand the counter shows type 1.
    const std::int32_t type = weapon ? weapon->weaponType : 1;
    const bool isCounted = type == 1 || type == 2 || type == 4;
    const BulletCount count = bulletLeft[BulletSlot(type)];
    const std::string text = isCounted ? std::to_string(count.left) + "/" + std::to_string(count.capacity) : "";
    // Update calls this every frame, so the label is touched only when its text differs from the
    // last one, such as 12/30 becoming 11/30. The empty text of an uncounted weapon is remembered
    // too, so the counter is hidden once.
    if (shownBulletLeft && text == *shownBulletLeft) return;
    shownBulletLeft = text;
    SetObjectActive("txtBulletLeft", isCounted);  // a melee weapon has no counter
    if (isCounted) SetText("txtBulletLeft", text);
}

BulletCount GameOfflineController::GetBulletLeft(std::int32_t type) const {
    return bulletLeft[BulletSlot(type)];
}

ShotEffects& GameOfflineController::Effects() {
    // Created here if Awake has not done it, so the returned reference has an object behind it.
    if (!effects) effects = std::make_unique<ShotEffects>(engine());
    return *effects;
}

void GameOfflineController::HideSniperMode() { SetObjectActive("PanelSniper", false); }
void GameOfflineController::ShowSniperMode() { SetObjectActive("PanelSniper", true); }

void GameOfflineController::useGrenade() {
    if (GameObject* button = SceneObject("btnGrenade")) {
        if (auto* image = button->GetComponent<Image>()) image->SetFillAmount(0);
    }
}

// Looks an object up by name and gives null if the scene has none, so the helpers below simply
// skip it.
GameObject* GameOfflineController::SceneObject(std::string_view name) {
    if (GameObject* found = engine().Find(name, true)) return found;
    // Each missing name is logged once; otherwise repeated HUD updates would fill the log.
    if (reportedMissing.insert(std::string(name)).second)
        Log("GameOfflineController: the scene has no '" + std::string(name) + "'; it is skipped");
    return nullptr;
}

void GameOfflineController::SetObjectActive(std::string_view name, bool isActive) {
    if (GameObject* object = SceneObject(name)) object->SetActive(isActive);
}

// Effects have their own source, so stopping the music does not cut them off.
void GameOfflineController::PlaySound(const std::string& clip) {
    if (soundSource) soundSource->PlayOneShot(AudioClip{clip});
}

void GameOfflineController::SetText(std::string_view name, const std::string& text) {
    if (GameObject* object = SceneObject(name)) {
        // An object without a Label is left alone and not reported.
        if (auto* label = object->GetComponent<Label>()) label->SetText(text);
    }
}

// Takes a fraction, as the hp and enemy bars supply, where 1 is a full bar.
void GameOfflineController::SetFill(std::string_view name, float amount) {
    if (GameObject* object = SceneObject(name)) {
        if (auto* image = object->GetComponent<Image>()) image->SetFillAmount(amount);
    }
}

}  // namespace sf
