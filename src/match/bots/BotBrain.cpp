/*
 * Plays matches as an automatic player. Update steps a phase machine once per frame, from the home
 * scene through joining a room and loading its map into play. Play first checks whether the match
 * or the room is over, then keeps the scores and hands the local body to Drive, which picks a
 * target, fires and walks. Aim, trigger and movement all go through one input object that Play
 * plugs into the body. Finish is the one way into the last phase: it logs the outcome and quits
 * the engine.
 */
#include "match/bots/BotBrain.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "combat/FPSPlayerController.h"
#include "combat/PlayerLoadout.h"
#include "combat/TPSPlayerController.h"
#include "combat/WeaponBehaviour.h"
#include "match/BattleMaps.h"
#include "match/GameController.h"
#include "match/JoinRoomManager.h"
#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Services.h"
#include "platform/leaderboard/Leaderboard.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/PhysicsScene.h"
#include "platform/room/RoomService.h"
#include "session/GameMaster.h"

namespace sf {
namespace {

// Added to a foot position, this serves as the point to aim at on an enemy and as the bot's own
// eye when the body has no camera.
constexpr Vector3 kChest{0, 1.3f, 0};
constexpr float kLowHpShare = 0.5f;

// A property that is missing or not an integer reads as 0, so a player who has not published a
// score yet counts as 0/0.
std::int32_t ReadInt(const RoomPlayer& player, const char* key) {
    const Value value = player.Property(key);
    return value.IsInt() ? value.AsInt() : 0;
}

// All three tests must hold. The height test leaves out bodies that are not above half of
// kBodyParkHeight, even if their state does not say dead.
bool IsAlive(const TPSPlayerController& body) {
    return body.State() != BasePlayerController::kStateDead && body.gameObject().activeInHierarchy() &&
           body.transform().position().y > GameController::kBodyParkHeight / 2;
}

}  // namespace

// The parameter is moved from, so the other members read the settings member, which must therefore
// be initialised before them. The XOR gives the input a different seed from the roaming generator,
// so that the two do not draw the same sequence.
BotBrain::BotBrain(BotSettings settingsIn)
    : settings(std::move(settingsIn)),
      random(settings.seed),
      input(settings.seed ^ 0x5bd1e995u),
      friendRoom(settings.friendRoom) {
    // Must come before the map default, which is judged by the mode the bot will really play.
    if (friendRoom.IsFriendRoom()) settings.battleMode = kBattleModeFriendRoom;
    if (settings.mapId.empty() && settings.battleMode == kBattleModeDeathmatch)
        settings.mapId = kDeathmatchMapId;
}

RoomService* BotBrain::Room() const {
    return Services::Has<RoomService>() ? Services::Get<RoomService>() : nullptr;
}

// Handles one phase per call, so a phase set here is first acted on in the next frame.
void BotBrain::Update() {
    GameController* controller = GameController::staticScript;
    switch (phase) {
        case Phase::StartingUp:
            if (RoomService* room = Room(); controller && room && room->IsInRoom()) {
                // Started inside a running match: play it.
                roomName = room->CurrentRoom() ? room->CurrentRoom()->name : std::string();
                phase = Phase::Playing;
            } else if (engine().activeSceneIndex() == kHomeScene) {
                Join();
            }
            break;
        case Phase::Joining:
            if (RoomService* room = Room(); room && room->IsInRoom()) {
                const RoomInfo* info = room->CurrentRoom();
                const std::string map = info ? info->Property(kRoomPropertyMap).AsText() : std::string();
                roomName = info ? info->name : std::string();
                Log("Bot: joined room " + roomName + " on " + map);
                // Set before the load: if LoadScene fails, Finish moves the phase to Finished, and
                // setting LoadingMap afterwards would undo that.
                phase = Phase::LoadingMap;
                // The battle page's loading screen does the same once the room is joined.
                if (!engine().LoadScene(map)) Finish("the room's map is not in the build list");
            } else if (room && room->State() == RoomClientState::Disconnected) {
                // A failed connection or a refused room: try again, as a player taps Retry.
                disconnectedSeconds += engine().time().deltaTime;
                // Only time spent disconnected adds up, since the branch below clears it in any
                // other state. Going back to StartingUp makes the next frame call Join again.
                if (disconnectedSeconds >= kRetryJoinSeconds) {
                    disconnectedSeconds = 0;
                    phase = Phase::StartingUp;
                }
            } else {
                disconnectedSeconds = 0;
            }
            break;
        case Phase::LoadingMap:
            // The match scene counts as ready once its GameController has registered itself.
            if (controller) phase = Phase::Playing;
            break;
        case Phase::Playing:
            if (!controller) {
                Finish("the match scene closed");
                break;
            }
            Play(*controller);
            break;
        case Phase::Finished:
            break;
    }
}

// Called every frame in the home scene until it reaches the end or finishes. Until then the phase
// stays StartingUp, so an early return simply means another try.
void BotBrain::Join() {
    // The home's battle page keeps its JoinRoomManager; a home without one gets the bot's own.
    if (!JoinRoomManager::staticScript) {
        // The object can exist before its component has set staticScript. Looking it up by name
        // keeps those frames from creating a second one.
        if (!engine().Find("BotJoinRoomManager")) {
            engine().CreateGameObject("BotJoinRoomManager").AddComponent<JoinRoomManager>();
        }
        return;  // it takes over on its first frame
    }
    if (!Room()) {
        Finish("this deployment names no room server");
        return;
    }
    // Mode and friend room are set up before the join call below, so that they are in place when
    // it runs.
    GameMaster::SetBattleMode(settings.battleMode);
    if (friendRoom.IsFriendRoom()) friendRoom.PrepareJoin();
    Log("Bot: user id " + GameMaster::UserId() + " random-joins, battle mode " +
        std::to_string(settings.battleMode) + ", map " +
        (settings.mapId.empty() ? std::string("any") : settings.mapId));
    JoinRoomManager::CallJointToRoom(false, settings.mapId, {});
    phase = Phase::Joining;
}

// Runs its checks in order, and each may end the frame: match over, room gone, friend room flow,
// no body. Drive is reached only when all of them pass.
void BotBrain::Play(GameController& controller) {
    RoomService* room = Room();
    const bool isFriendRoom = friendRoom.IsFriendRoom();
    // A friend room ends with the master's result call, not with this device's clock.
    if (controller.gameStatus == GameController::kStatusFinished && !isFriendRoom) {
        Finish("the match ended", true);
        return;
    }
    if (!room || !room->IsInRoom()) {
        Finish(friendRoom.HasLeft() ? "it left the friend room" : "the room service left the room");
        return;
    }
    // Scores are never reported for a bot, whatever its level reaches.
    if (Services::Has<Leaderboard>() && Services::Get<Leaderboard>()) Services::Set<Leaderboard>(nullptr);
    // The property is sent once, not on every frame.
    if (!isMarked) {
        room->SetLocalPlayerProperties({{kBotProperty, Value(1)}});
        isMarked = true;
    }
    // Taken every frame while in the room, so the closing score line can still be built after
    // players have left.
    RecordScores();
    inMatchSeconds += engine().time().deltaTime;
    if (isFriendRoom) {
        // Until the delay has passed, a friend room gets neither its own flow nor any driving.
        if (inMatchSeconds < kStartBattleDelay) return;
        if (friendRoom.Play(controller, engine().time().deltaTime)) {
            // If the bot has left the room, finishing is left to the room check above, which then
            // gives that as the reason.
            if (!friendRoom.HasLeft()) Finish("the match ended", true);
            return;
        }
        if (controller.isFriendResultShown) {
            input.Release();
            return;
        }
    } else if (settings.battleMode != kBattleModeDeathmatch && inMatchSeconds >= kStartBattleDelay) {
        controller.OnClickStartBattle();
    }
    FPSPlayerController* body = controller.LocalPlayer();
    // With no local body, the held input, the target and the walking state are dropped, so the
    // next body does not start with them.
    if (!body) {
        input.Release();
        input.LoseTarget();
        legs.Forget();
        return;
    }
    // A new body comes with another input, so this is checked each frame. The body then points at
    // a member of this object.
    if (body->input != &input) body->input = &input;
    // A changed view id means a new body, and its timer starts over. The count below therefore
    // waits for one body to have lasted kCountBodiesAfter, and it is logged once per run.
    if (body->PlayerId() != bodyViewId) {
        bodyViewId = body->PlayerId();
        bodySeconds = 0;
        Log("Bot: body view id " + std::to_string(bodyViewId));
    }
    bodySeconds += engine().time().deltaTime;
    if (!hasCountedBodies && bodySeconds >= kCountBodiesAfter) {
        hasCountedBodies = true;
        LogRemoteBodies(controller);
    }
    Drive(controller, *body);
}

// Groups living remote bodies by owner to show whether a player appears more than once. Integer
// division turns a view id into its owner's number: were kViewIdsPerPlayer 1000, ids 2001 and 2002
// would both belong to player 2.
void BotBrain::LogRemoteBodies(const GameController& controller) {
    std::map<std::int32_t, int> living;
    for (const std::int32_t viewId : controller.RemoteBodyIds()) {
        const TPSPlayerController* body = controller.FindRemoteBody(viewId);
        if (body && IsAlive(*body)) ++living[viewId / kViewIdsPerPlayer];
    }
    int most = 0;
    int total = 0;
    for (const auto& [actor, count] : living) {
        most = std::max(most, count);
        total += count;
    }
    const RoomService* room = Room();
    const RoomInfo* info = room ? room->CurrentRoom() : nullptr;
    // Takes off the bot itself.
    const int others = info ? info->ActivePlayerCount() - 1 : 0;
    Log("Bot: sees " + std::to_string(total) + " living remote bodies of " + std::to_string(others) +
        " other players, at most " + std::to_string(most) + " per player");
}

// Overwrites the entry of each active player and removes none, so somebody who left keeps the last
// score seen. Players without a text user id are skipped because the map is keyed by it.
void BotBrain::RecordScores() {
    const RoomService* room = Room();
    const RoomInfo* info = room ? room->CurrentRoom() : nullptr;
    if (!info) return;
    for (const RoomPlayer* player : info->ActivePlayers()) {
        const Value userId = player->Property(kPlayerPropertyUserId);
        if (!userId.IsText() || userId.AsText().empty()) continue;
        scores[userId.AsText()] = {ReadInt(*player, kPlayerPropertyKills),
                                   ReadInt(*player, kPlayerPropertyDeaths)};
    }
}

// The first call wins and later ones do nothing, so the reason logged is the one that ended the
// run. Callers return or break right after it.
void BotBrain::Finish(const char* why, bool isMatchOver) {
    if (phase == Phase::Finished) return;
    // Read before the phase is overwritten, because the warning below depends on it.
    const bool hasPlayed = phase == Phase::Playing;
    phase = Phase::Finished;
    input.Release();
    if (isMatchOver) {
        std::string line = "Bot match over: room " + roomName + " k/d";
        for (const auto& [userId, score] : scores)
            line += " " + userId + "=" + std::to_string(score.kills) + "/" + std::to_string(score.deaths);
        Log(line);
    } else {
        LogWarning(
            std::string(hasPlayed ? "Bot: leaving the match early: " : "Bot: stopping before any match: ") +
            why);
    }
    Log(std::string("Bot: done (") + why + ")");
    engine().Quit();
}

// Holds fire when this device's clock is low or any active player has announced the same. Without
// a room or its info the answer is also yes, so doubt means no shooting.
bool BotBrain::IsCeasefire(const GameController& controller) {
    RoomService* room = Room();
    if (!room) return true;
    if (controller.TotalTimeBattle <= kHoldFireLastSeconds) {
        // The flag limits the announcement to one send, while the return below holds fire on every
        // later call too.
        if (!isHoldingFire) room->SetLocalPlayerProperties({{kHoldFireProperty, Value(1)}});
        isHoldingFire = true;
        return true;
    }
    // Clocks start when each device starts its battle, so the first one to run low calls it for all.
    const RoomInfo* info = room->CurrentRoom();
    if (!info) return true;
    for (const RoomPlayer* player : info->ActivePlayers()) {
        if (player->Property(kHoldFireProperty).AsInt() == 1) return true;
    }
    return false;
}

bool BotBrain::IsEnemy(const GameController& controller, std::int32_t viewId) const {
    if (settings.battleMode == kBattleModeDeathmatch) return true;
    const RoomService* room = Room();
    const RoomPlayer* owner = room ? room->FindPlayer(viewId / kViewIdsPerPlayer) : nullptr;
    // An owner who cannot be found is not shot at, since the team is unknown.
    if (!owner) return false;
    // Team 1 is blue and any other value counts as red.
    const RoomTeam own = controller.teamId == 1 ? RoomTeam::Blue : RoomTeam::Red;
    return owner->Team() != own;
}

// Sight is tested with a ray from the eye, and what it meets must belong to this very enemy. A
// wall or another player in between therefore means not seen.
bool BotBrain::CanSee(Vector3 eye, const TPSPlayerController& enemy, Vector3 point) const {
    const PhysicsScene* physics = PhysicsScene::Find(engine());
    if (!physics) return false;
    const Vector3 toPoint = point - eye;
    const float distance = toPoint.Magnitude();
    // The lower bound also protects the division that normalises the direction below.
    if (distance < 1e-3f || distance > kSightRange) return false;
    // The shot's own layers: hit volumes (9) and the ground and walls (10).
    const auto hit = physics->Raycast(eye, toPoint * (1 / distance), distance + 0.5f, kShotLayerMask,
                                      QueryTriggers::Collide);
    // The collider may sit on a child of the body, so the controller is looked up through the
    // parents.
    return hit && hit->gameObject && hit->gameObject->GetComponentInParent<TPSPlayerController>() == &enemy;
}

// Tracks two enemies that may differ: the nearest living one, seen or not, gives a place to walk
// to, and the nearest visible one is aimed at. Each frame ends with trigger and stick set anew, so
// nothing stays held from the frame before.
void BotBrain::Drive(GameController& controller, FPSPlayerController& body) {
    const float seconds = engine().time().deltaTime;
    const double now = engine().time().time;
    const Vector3 eye =
        body.playerCamera ? body.playerCamera->position() : body.transform().position() + kChest;
    const Vector3 forward = body.playerCamera ? body.playerCamera->forward() : body.transform().forward();
    const Vector3 foot = body.transform().position();

    const TPSPlayerController* nearest = nullptr;
    const TPSPlayerController* visible = nullptr;
    float nearestDistance = std::numeric_limits<float>::max();
    float visibleDistance = std::numeric_limits<float>::max();
    for (const std::int32_t viewId : controller.RemoteBodyIds()) {
        const TPSPlayerController* enemy = controller.FindRemoteBody(viewId);
        if (!enemy || !IsAlive(*enemy) || !IsEnemy(controller, viewId)) continue;
        const float distance = Distance(foot, enemy->transform().position());
        if (distance < nearestDistance) {
            nearest = enemy;
            nearestDistance = distance;
        }
        // Distance is compared first, so a ray is cast only for an enemy closer than the best one
        // already seen.
        if (distance < visibleDistance && CanSee(eye, *enemy, enemy->transform().position() + kChest)) {
            visible = enemy;
            visibleDistance = distance;
        }
    }

    // Asked even with no target in sight, because the call also announces the ceasefire to the
    // others.
    const bool mayFire = !IsCeasefire(controller);
    bool isFiring = false;
    if (visible) {
        input.SeeTarget(visible->PlayerId(), visible->transform().position() + kChest, now);
        const std::optional<float> offBy = input.Aim(eye, forward, now, seconds);
        const WeaponBehaviour* weapon = body.GetScriptCurrWeapon();
        // Fires only when an aim error is known and small enough and the weapon in hand still has
        // bullets loaded.
        isFiring = mayFire && offBy && *offBy < kFireAngleDegrees && weapon && weapon->BulletLeft() > 0;
    } else {
        input.LoseTarget();
    }
    input.SetFireHeld(isFiring);
    // With no living enemy the distance passed is the largest float, which reads as far away.
    legs.HandleWeapons(body, visible ? visibleDistance : nearestDistance, seconds, input);

    const std::optional<Vector3> goal = Goal(controller, body, nearest);
    // Close to a target in sight, stand and shoot; otherwise walk the mesh.
    const bool holdsGround = visible && visibleDistance < 12.0f;
    Vector2 stick = goal && !holdsGround
                        ? legs.StickToward(body.transform(), body.playerCamera, *goal, seconds, input)
                        : Vector2{};
    if (holdsGround) {
        // A slow sidestep, as a person does while shooting.
        stick = {std::sin(static_cast<float>(now) * 1.3f) * 0.6f, 0};
    }
    input.SetMove(stick);

    const bool isWalking = stick.x != 0 || stick.y != 0;
    // Being stuck drops the roaming point, so Goal draws another one the next time it gets that
    // far.
    if (legs.CheckStuck(foot, isWalking, seconds, input)) wanderGoal.reset();
}

// Tries the needs in order: health, ammunition, the nearest enemy, then roaming. A need with no
// matching item in the scene falls through to the next one.
std::optional<Vector3> BotBrain::Goal(const GameController& controller, const FPSPlayerController& body,
                                      const TPSPlayerController* nearestEnemy) {
    const Vector3 foot = body.transform().position();
    const auto nearestTagged = [&](const char* tag) -> std::optional<Vector3> {
        std::optional<Vector3> best;
        for (const GameObject* item : engine().FindGameObjectsWithTag(tag)) {
            const Vector3 at = item->transform().position();
            if (!best || Distance(foot, at) < Distance(foot, *best)) best = at;
        }
        return best;
    };
    // With a maximum of 100, 49 sends the bot for a pack and 50 does not. The first test leaves
    // out a body whose maximum is not set.
    if (body.HpMax() > 0 && body.Hp() < body.HpMax() * kLowHpShare) {
        if (const auto pack = nearestTagged("Item")) return pack;
    }
    const WeaponBehaviour* rifle = body.ListWeapons[PlayerLoadout::kRifleSlot];
    // Both the loaded bullets and the reserve must be gone; a rifle that can still reload does not
    // send the bot for a box.
    if (rifle && rifle->BulletLeft() == 0 && rifle->BulletCapacity() == 0) {
        if (const auto box = nearestTagged("ItemBullet")) return box;
    }
    if (nearestEnemy) return nearestEnemy->transform().position();
    // Nobody to hunt: roam between the spawn points of both sides.
    if (!wanderGoal || Distance(foot, *wanderGoal) < 2.0f) {
        std::vector<Transform*> points = controller.listSpawPos1;
        points.insert(points.end(), controller.listSpawPos2.begin(), controller.listSpawPos2.end());
        // Must come before the draw: size() - 1 on an empty list would wrap to a huge upper bound.
        if (points.empty()) return std::nullopt;
        wanderGoal =
            points[std::uniform_int_distribution<std::size_t>(0, points.size() - 1)(random)]->position();
    }
    return wanderGoal;
}

}  // namespace sf
