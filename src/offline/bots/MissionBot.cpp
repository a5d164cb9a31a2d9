/*
 * Plays a mission as a chain of phases that Update advances: board, loading, playing, result, way
 * home, end. During play, Play watches the mission's status and leaves the body to Drive, which
 * picks a target, aims, fires and chooses the move stick, all through the one BotPlayerInput
 * attached to the player's body. phaseSeconds, reset by EnterPhase, serves both the short waits
 * and the stage timeout. Success and failure alike end in Finish, which acts once and quits the
 * engine.
 */
#include "offline/bots/MissionBot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "combat/FPSPlayerOfflineController.h"
#include "combat/PlayerLoadout.h"
#include "combat/WeaponBehaviour.h"
#include "offline/GameOfflineController.h"
#include "offline/MissionController.h"
#include "offline/MissionProgress.h"
#include "offline/ZombieController.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/PhysicsScene.h"
#include "platform/ui/Button.h"
#include "session/CheckedPrefs.h"
#include "session/GameMaster.h"
#include "session/ProfileKeys.h"

namespace sf {
namespace {

constexpr Vector3 kChest{0, 1.2f, 0};
// Where the bot looks for a zombie, best mark first: the chest (wider than the head, so
// fewer shots miss), then the hips and the knees for one that is rising from the ground
// or whose chest is hidden behind a low wall.
constexpr std::array<Vector3, 3> kAimHeights{kChest, Vector3{0, 0.7f, 0}, Vector3{0, 0.3f, 0}};

bool IsAlive(const ZombieController& zombie) {
    return zombie.Hp() > 0 && zombie.state != ZombieController::kStateDead &&
           zombie.gameObject().activeInHierarchy();
}

// The first thing the ray meets must belong to this very zombie, so a wall or another zombie in
// between hides it. The ray runs 0.5 past the point (10.5 for a point 10 away), so a collider
// surface slightly behind the point still counts. Distances near 0 are refused, as they give no
// direction to divide out.
bool CanSee(Vector3 eye, const ZombieController& zombie, Vector3 point) {
    const PhysicsScene* physics = PhysicsScene::Find(zombie.engine());
    if (!physics) return false;
    const Vector3 toPoint = point - eye;
    const float distance = toPoint.Magnitude();
    if (distance < 1e-3f || distance > MissionBot::kSightRange) return false;
    const auto hit = physics->Raycast(eye, toPoint * (1 / distance), distance + 0.5f, kShotLayerMask,
                                      QueryTriggers::Collide);
    return hit && hit->gameObject && hit->gameObject->GetComponentInParent<ZombieController>() == &zombie;
}

// The stick that walks the body straight away from `threat`, at full speed.
Vector2 StickAwayFrom(const Transform& body, Vector3 threat) {
    Vector3 away = body.position() - threat;
    away.y = 0;
    // Standing on the threat itself leaves no direction to flee in, so the bot steps backward.
    if (away.Magnitude() < 1e-3f) return {0, -1};
    away = away.Normalized();
    // The stick is relative to the body's facing, so the escape direction is split into a sideways
    // part x and a forward part y. Dividing by the larger part pushes one axis to its full value:
    // (0.6, -0.8) becomes (0.75, -1).
    const Vector2 stick{Dot(away, body.right()), Dot(away, body.forward())};
    const float length = std::max(std::abs(stick.x), std::abs(stick.y));
    return length > 1e-3f ? stick * (1 / length) : Vector2{0, -1};
}

}  // namespace

// The input's seed is read from the stored settings, so settings must stay declared before input
// in the class.
MissionBot::MissionBot(MissionBotSettings settingsIn)
    : settings(settingsIn), input(settings.seed ^ 0x2545f491u) {}

void MissionBot::EnterPhase(Phase next) {
    phase = next;
    phaseSeconds = 0;
}

void MissionBot::Update() {
    // Unscaled time keeps the timeouts running even when the game's time scale is 0.
    phaseSeconds += engine().time().unscaledDeltaTime;
    GameOfflineController* controller = GameOfflineController::staticScript;
    switch (phase) {
        case Phase::StartingUp:
            if (engine().activeSceneIndex() == kHomeScene) OpenBoard();
            break;
        case Phase::OnBoard:
            StartMission();
            break;
        case Phase::Loading:
            if (controller && controller->PlayerBody()) {
                Log("Bot: mission " + std::to_string(settings.missionId) + " is running");
                EnterPhase(Phase::Playing);
            }
            break;
        case Phase::Playing:
            if (!controller) {
                Finish("the mission scene closed");
                break;
            }
            Play(*controller);
            break;
        case Phase::Ending:
            if (!controller) {
                Finish("the mission scene closed before its result");
                break;
            }
            // The clock is held at 0 until closing is offered, so the reading time counts from
            // that moment and the stage timeout cannot cut off a slow result screen.
            if (!controller->isCloseOffered) {
                phaseSeconds = 0;
            } else if (phaseSeconds >= kReadResultSeconds) {
                Claim(*controller);
            }
            break;
        case Phase::Leaving:
            if (!controller && engine().activeSceneIndex() == kHomeScene) {
                LogProgress("after");
                Finish("the mission ended");
            }
            break;
        case Phase::Finished:
            break;
    }
    // Start-up has its own waits and panels; every later stage must move on.
    if (phase != Phase::StartingUp && phase != Phase::Playing && phase != Phase::Finished &&
        phaseSeconds > kStageTimeoutSeconds)
        Finish("the game did not move on");
}

void MissionBot::OpenBoard() {
    // The home's zombie button, as a person taps it.
    GameObject* zombieButton = engine().Find("btnZombie");
    Button* button = zombieButton ? zombieButton->GetComponent<Button>() : nullptr;
    // A failed click leaves the phase unchanged, so Update tries again on the next frame.
    if (!button || !button->Click()) return;  // the home is not ready yet
    Log("Bot: opened the mission board for mission " + std::to_string(settings.missionId) +
        (settings.isStandingStill ? " (standing still)" : ""));
    EnterPhase(Phase::OnBoard);
}

void MissionBot::StartMission() {
    MissionController* board = engine().FindObjectOfType<MissionController>();
    // The board reads the stored progress on its first frame.
    if (!board || phaseSeconds < 0.1f) return;
    LogProgress("before");
    if (!board->OnClickOpenMission(settings.missionId)) {
        Finish("the board refused the mission");
        return;
    }
    EnterPhase(Phase::Loading);
}

void MissionBot::Play(GameOfflineController& controller) {
    // Fire or movement still held when the mission ends must not carry over into the result
    // screen.
    if (controller.gameStatus != GameOfflineController::kStatusPlaying) {
        input.Release();
        EnterPhase(Phase::Ending);
        return;
    }
    FPSPlayerOfflineController* body = controller.PlayerBody();
    if (!body || !body->gameObject().activeInHierarchy()) {
        input.Release();
        legs.Forget();
        return;
    }
    // Tested on each frame, so a body that appears later is taken over as well.
    if (body->input != &input) body->input = &input;
    statusIn -= engine().time().deltaTime;
    if (statusIn <= 0) {
        statusIn = kStatusSeconds;
        // Stays -1 when the list yields no zombie and is then logged as such. Real distances are
        // cut to whole units in the log: 7.9 shows as 7.
        float nearest = -1;
        for (const ObjectRef<GameObject>& entry : controller.ListEnemies()) {
            if (const GameObject* zombie = entry.Get()) {
                const float distance = Distance(zombie->transform().position(), body->transform().position());
                if (nearest < 0 || distance < nearest) nearest = distance;
            }
        }
        Log("Bot: mission status: hp " + std::to_string(body->Hp()) + " killed " +
            std::to_string(controller.dieEnemyNumber) + " of " + std::to_string(controller.totalEnemy) +
            " alive " + std::to_string(controller.currEnemyNumber) + " nearest " +
            std::to_string(static_cast<int>(nearest)) + " m");
    }
    if (settings.isStandingStill) {
        input.Release();
        return;
    }
    Drive(controller, *body);
}

void MissionBot::Drive(GameOfflineController& controller, FPSPlayerOfflineController& body) {
    const float seconds = engine().time().deltaTime;
    if (seconds <= 0) return;  // paused
    const double now = engine().time().time;
    const Vector3 eye =
        body.playerCamera ? body.playerCamera->position() : body.transform().position() + kChest;
    const Vector3 forward = body.playerCamera ? body.playerCamera->forward() : body.transform().forward();
    const Vector3 foot = body.transform().position();

    // Two separate picks: nearest may be hidden and decides when to back off, while visible is the
    // nearest one in sight and is the only one shot at.
    const GameObject* nearest = nullptr;
    const GameObject* visible = nullptr;
    float nearestDistance = std::numeric_limits<float>::max();
    float visibleDistance = std::numeric_limits<float>::max();
    Vector3 visiblePoint;
    for (const ObjectRef<GameObject>& entry : controller.ListEnemies()) {
        const GameObject* zombie = entry.Get();
        const ZombieController* script = zombie ? zombie->GetComponent<ZombieController>() : nullptr;
        if (!script || !IsAlive(*script)) continue;
        const float distance = Distance(foot, zombie->transform().position());
        if (distance < nearestDistance) {
            nearest = zombie;
            nearestDistance = distance;
        }
        // A zombie no nearer than the one already in sight cannot replace it, so its sight rays
        // are saved.
        if (distance >= visibleDistance) continue;
        for (const Vector3 height : kAimHeights) {
            const Vector3 point = zombie->transform().position() + height;
            if (!CanSee(eye, *script, point)) continue;
            visible = zombie;
            visibleDistance = distance;
            visiblePoint = point;
            break;
        }
    }

    bool isFiring = false;
    if (visible) {
        // Each zombie object keeps one number, counted up from 1. try_emplace leaves a known entry
        // alone, so the counter moves on only for a new one.
        const auto [id, isNew] = targetIds.try_emplace(visible, nextTargetId);
        if (isNew) ++nextTargetId;
        input.SeeTarget(id->second, visiblePoint, now);
        const std::optional<float> offBy = input.Aim(eye, forward, now, seconds);
        const WeaponBehaviour* weapon = body.GetScriptCurrWeapon();
        // Firing needs an angle from Aim, that angle under 7 degrees, and a round in the current
        // weapon; if one of them fails, the trigger is released this frame.
        isFiring = offBy && *offBy < kFireAngleDegrees && weapon && weapon->BulletLeft() > 0;
    } else if (nearest && nearestDistance < kKeepAwayDistance) {
        // Turns to the unseen one at its chest, so it is in sight once backed away from.
        const auto [id, isNew] = targetIds.try_emplace(nearest, nextTargetId);
        if (isNew) ++nextTargetId;
        input.SeeTarget(id->second, nearest->transform().position() + kChest, now);
        // The returned angle is ignored, because the bot does not fire at a zombie it cannot see.
        input.Aim(eye, forward, now, seconds);
    } else {
        input.LoseTarget();
    }
    input.SetFireHeld(isFiring);
    // With no living zombie at all, the distance passed here is the largest float, not 0.
    legs.HandleWeapons(body, visible ? visibleDistance : nearestDistance, seconds, input);

    Vector2 stick;
    const WeaponBehaviour* rifle = body.ListWeapons[PlayerLoadout::kRifleSlot];
    const bool isDry = rifle && rifle->BulletLeft() == 0 && rifle->BulletCapacity() == 0;
    std::optional<Vector3> box;
    for (const GameObject* item : engine().FindGameObjectsWithTag("ItemBullet")) {
        if (!box || Distance(foot, item->transform().position()) < Distance(foot, *box))
            box = item->transform().position();
    }
    // The order sets the priority. A rifle with both counts at 0 sends the bot to the nearest box,
    // even with zombies close by. Otherwise it backs off from a zombie within 4.5 units, and only
    // then thinks of walking up to one. If the nearest is in sight at 8 units, no branch applies
    // and it stands and shoots; at 20 it walks closer; with none in sight it makes for the
    // nearest.
    if (isDry && box) {
        stick = legs.StickToward(body.transform(), body.playerCamera, *box, seconds, input);
    } else if (nearest && nearestDistance < kKeepAwayDistance) {
        // Backs off from a zombie that closes in, still shooting; also from one it cannot
        // see (one pressed against the camera hides from the sight line), which would
        // otherwise be walked into.
        stick = StickAwayFrom(body.transform(), nearest->transform().position());
    } else if (const GameObject* hunted = visible && visibleDistance > kShootingDistance ? visible : nearest;
               hunted && (!visible || visibleDistance > kShootingDistance)) {
        // Walks up to the zombies rather than waiting for them, shooting as it goes.
        stick = legs.StickToward(body.transform(), body.playerCamera, hunted->transform().position(), seconds,
                                 input);
    }
    // Sent even when zero, since that is what stops the movement of an earlier frame.
    input.SetMove(stick);
    legs.CheckStuck(foot, stick.x != 0 || stick.y != 0, seconds, input);
}

void MissionBot::Claim(GameOfflineController& controller) {
    // The results are copied before the panel is closed, because closing it leads out of the
    // mission scene that holds the controller. One star is enough to count as cleared.
    isCleared = controller.stars > 0;
    stars = controller.stars;
    bonusCoin = controller.bonusCoin;
    bonusExp = controller.bonusExp;
    Log("Bot mission over: mission " + std::to_string(settings.missionId) +
        (isCleared ? " cleared" : " lost") + " stars " + std::to_string(stars) + " bonus coins " +
        std::to_string(bonusCoin) + " exp " + std::to_string(bonusExp));
    if (isCleared) {
        controller.OnClickCloseFinishPanel();
    } else {
        controller.OnClickCloseFinishPanelLose();
    }
    EnterPhase(Phase::Leaving);
}

void MissionBot::LogProgress(const char* when) const {
    // Without a GameMaster there is no stored progress to read, and the line is left out.
    const CheckedPrefs* prefs = GameMaster::staticScript ? GameMaster::Prefs() : nullptr;
    if (!prefs) return;
    Log(std::string("Bot mission progress ") + when + ": unlock " +
        std::to_string(
            ReadUnlockMission(prefs->GetInt(kUserUnlockMission.key, kUserUnlockMission.defaultValue))) +
        " scores " + prefs->GetString(kUserListMission.key, kUserListMission.defaultValue) + " coins " +
        std::to_string(GameMaster::UserCoin()) + " exp " + std::to_string(GameMaster::UserExp()));
}

void MissionBot::Finish(const char* why) {
    if (phase == Phase::Finished) return;
    // Must be read before EnterPhase overwrites the phase; a stop in an earlier phase logs a
    // warning as well.
    const bool isNormal = phase == Phase::Leaving;
    EnterPhase(Phase::Finished);
    input.Release();
    if (!isNormal) LogWarning(std::string("Bot: stopping early: ") + why);
    Log(std::string("Bot: done (") + why + ")");
    engine().Quit();
}

}  // namespace sf
