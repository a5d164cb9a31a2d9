// A bot that plays one offline mission the way a person does, on an object that
// survives scene loads: once start-up reaches the home it taps the zombie button,
// starts the mission from the board, and plays it with the real offline player
// through a BotPlayerInput (aiming at the nearest zombie it can see, keeping
// its distance from those that close in, walking the mesh toward the others,
// reloading, picking up ammunition), then claims the result and goes home.
// A standing bot (`isStandingStill`) never moves or fires, so it loses.
// It logs the stored progress it found on the board and what it left, as
//   "Bot mission progress before: unlock U scores S coins C exp E"
//   "Bot mission over: mission M cleared|lost stars N bonus coins C exp E"
//   "Bot: mission status: hp H killed K of T alive A nearest D m" (every 10 s of play)
//   "Bot mission progress after: unlock U scores S coins C exp E"
// and then quits the run.
#pragma once

#include <cstdint>
#include <map>
#include <random>

#include "match/bots/BotLegs.h"
#include "match/bots/BotPlayerInput.h"
#include "platform/engine/Component.h"

namespace sf {

class FPSPlayerOfflineController;
class GameOfflineController;
class ZombieController;

struct MissionBotSettings {
    std::int32_t missionId = 101;
    bool isStandingStill = false;
    std::uint32_t seed = std::random_device{}();
};

class MissionBot : public Component {
public:
    static constexpr std::int32_t kHomeScene = 1;
    static constexpr float kFireAngleDegrees = 7.0f;
    static constexpr float kSightRange = 80.0f;
    // Zombies closer than this are backed away from while shooting.
    static constexpr float kKeepAwayDistance = 4.5f;
    // Zombies in sight farther than this are walked toward; nearer ones are waited for.
    static constexpr float kShootingDistance = 12.0f;
    // How long a stage may wait for the game before the bot gives up.
    static constexpr float kStageTimeoutSeconds = 30.0f;
    // How long the bot looks at the result before it claims, as a person reads it.
    static constexpr float kReadResultSeconds = 3.0f;
    // How often a running mission's state is logged.
    static constexpr float kStatusSeconds = 10.0f;

    explicit MissionBot(MissionBotSettings settings);

    void Update() override;

private:
    enum class Phase { StartingUp, OnBoard, Loading, Playing, Ending, Leaving, Finished };

    void EnterPhase(Phase next);
    void OpenBoard();
    void StartMission();
    void Play(GameOfflineController& controller);
    void Drive(GameOfflineController& controller, FPSPlayerOfflineController& body);
    void Claim(GameOfflineController& controller);
    void LogProgress(const char* when) const;
    void Finish(const char* why);

    MissionBotSettings settings;
    BotPlayerInput input;
    BotLegs legs;
    Phase phase = Phase::StartingUp;
    float phaseSeconds = 0;
    std::map<const GameObject*, std::int32_t> targetIds;
    std::int32_t nextTargetId = 1;
    bool isCleared = false;
    std::int32_t stars = 0;
    std::int32_t bonusCoin = 0;
    std::int32_t bonusExp = 0;
    float statusIn = kStatusSeconds;
};

}  // namespace sf
