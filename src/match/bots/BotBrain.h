// A bot's whole run, on an object that survives scene loads: once the start-up
// reaches the home scene it random-joins a room through JoinRoomManager (the
// battle mode and map it was given), loads the room's map, marks itself with
// the player property "bot" = 1, starts the battle, and plays the match with
// the real first-person player through a BotPlayerInput: it walks the map's
// navigation mesh toward enemies and pickups, aims with a reaction delay and
// spread, fires with a clear line of sight, reloads, switches weapons, and lets
// the controller respawn it. It holds fire in the match's last seconds, and sets
// the player property "hold" = 1 then, which makes every bot in the room hold
// fire too: each device starts its clock when it
// starts its battle, so this lets every count settle before the first clock
// runs out. It reports no leaderboard
// scores, and when the match ends logs the room's kills and deaths in one line
//   "Bot match over: room ROOM k/d USERID=K/D USERID=K/D ..."
// (players by their "i" property, sorted; players who left keep their last
// values), then quits the run. Given a friend-room key it plays that friend room
// instead (BotFriendRoom). It also logs "Bot: body view id N" for every life
// and, a few seconds into its first, how many living remote bodies it sees.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>

#include "match/bots/BotFriendRoom.h"
#include "match/bots/BotPlayerInput.h"
#include "platform/engine/Component.h"
#include "platform/navigation/NavMeshPath.h"

namespace sf {

class FPSPlayerController;
class GameController;
class RoomService;
class TPSPlayerController;

struct BotSettings {
    std::int32_t battleMode = 1;  // team battle
    std::string mapId;            // empty: any map (deathmatch: its own map)
    std::uint32_t seed = std::random_device{}();
    BotFriendRoomSettings friendRoom;  // a key: the friend room of that key instead
};

class BotBrain : public Component {
public:
    static constexpr const char* kBotProperty = "bot";
    static constexpr const char* kHoldFireProperty = "hold";
    static constexpr std::int32_t kHomeScene = 1;
    static constexpr float kStartBattleDelay = 1.0f;
    static constexpr std::int32_t kHoldFireLastSeconds = 12;
    static constexpr float kRepathSeconds = 0.8f;
    static constexpr float kFireAngleDegrees = 7.0f;
    static constexpr float kShortGunRange = 9.0f;
    static constexpr float kSightRange = 80.0f;
    static constexpr float kRetryJoinSeconds = 3.0f;
    static constexpr float kCountBodiesAfter = 4.0f;

    explicit BotBrain(BotSettings settings);

    void Update() override;

    // The last kills and deaths seen for every player, by user id.
    struct Score {
        std::int32_t kills = 0;
        std::int32_t deaths = 0;
    };
    const std::map<std::string, Score>& Scores() const { return scores; }

private:
    enum class Phase { StartingUp, Joining, LoadingMap, Playing, Finished };

    RoomService* Room() const;
    void Join();
    void Play(GameController& controller);
    void RecordScores();
    // Once, a few seconds into the first life: the living remote bodies by player.
    void LogRemoteBodies(const GameController& controller);
    // Quits the run; the kills and deaths line only when the match ran to its end.
    void Finish(const char* why, bool isMatchOver = false);
    void Drive(GameController& controller, FPSPlayerController& body);
    // True in this device's last seconds (which sets its "hold") and once another
    // player's "hold" is set.
    bool IsCeasefire(const GameController& controller);
    bool IsEnemy(const GameController& controller, std::int32_t viewId) const;
    bool CanSee(Vector3 eye, const TPSPlayerController& enemy, Vector3 point) const;
    std::optional<Vector3> Goal(const GameController& controller, const FPSPlayerController& body,
                                const TPSPlayerController* nearestEnemy);
    Vector2 StickToward(const FPSPlayerController& body, Vector3 goal, float seconds);
    void HandleWeapons(FPSPlayerController& body, float enemyDistance);

    BotSettings settings;
    std::mt19937 random;
    BotPlayerInput input;
    BotFriendRoom friendRoom;
    Phase phase = Phase::StartingUp;
    std::string roomName;
    std::map<std::string, Score> scores;
    bool isMarked = false;
    bool isHoldingFire = false;
    float inMatchSeconds = 0;
    float disconnectedSeconds = 0;
    std::int32_t bodyViewId = 0;
    float bodySeconds = 0;
    bool hasCountedBodies = false;
    NavMeshPath path;
    Vector3 pathGoal;
    float repathIn = 0;
    std::optional<Vector3> wanderGoal;
    Vector3 lastPosition;
    float stuckSeconds = 0;
    float weaponCooldown = 0;
};

}  // namespace sf
