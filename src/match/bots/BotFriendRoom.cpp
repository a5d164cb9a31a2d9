/*
 * Takes a bot through a friend room in two stages. PrepareJoin writes the mode, the key and the
 * creator-or-joiner choice into GameMaster, so it has to run before the join; Play is then called
 * frame by frame. The early returns in Play set the order: pick a team, wait for the start, then
 * either report a shown result or log the clock and count toward leaving.
 */
#include "match/bots/BotFriendRoom.h"

#include <chrono>

#include "match/BattleMaps.h"
#include "match/GameController.h"
#include "base/Log.h"
#include "session/GameMaster.h"

namespace sf {

void BotFriendRoom::PrepareJoin() const {
    GameMaster::SetBattleMode(kBattleModeFriendRoom);
    GameMaster::SetRoomKey(settings.roomKey);
    GameMaster::SetFriendDrovikMode(settings.isCreator ? 1 : 2);
    Log(std::string("Bot: ") + (settings.isCreator ? "makes" : "joins") + " friend room " + settings.roomKey);
}

bool BotFriendRoom::Play(GameController& controller, float deltaSeconds) {
    if (hasLeft) return true;
    // The flag is set before the attempt, so the pick happens in one frame only. The fallback 3 -
    // team swaps the two teams: 1 gives 2, and 2 gives 1.
    if (!hasPicked) {
        hasPicked = true;
        if (!controller.JoinTeam(settings.team)) {
            Log("Bot: team " + std::to_string(settings.team) + " refused the pick");
            controller.JoinTeam(3 - settings.team);
        }
    }
    if (settings.isCreator && !controller.IsFriendMatchStarted() &&
        static_cast<std::int32_t>(controller.listTeamA.listPlayerInfo().size() +
                                  controller.listTeamB.listPlayerInfo().size()) >= settings.startAtPlayers) {
        Log("Bot: starts the friend room");
        controller.OnClickStartFriendDrovik();
    }
    if (!controller.IsFriendMatchStarted()) return false;
    if (controller.isFriendResultShown) {
        resultSeconds += deltaSeconds;
        if (resultSeconds < kResultSettleSeconds) return false;
        const FriendRoomResult& result = controller.friendResult;
        Log("Bot: friend room result team " + std::to_string(controller.teamId) + ": " +
            std::to_string(result.localSum) + " to " + std::to_string(result.otherSum));
        return true;
    }
    // Logs once per change of the clock, not once per frame; lastClock starts at -1, so a first
    // reading of 0 still counts as a change.
    if (controller.TotalTimeBattle != lastClock && controller.gameStatus != GameController::kStatusFinished) {
        lastClock = controller.TotalTimeBattle;
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::system_clock::now().time_since_epoch());
        Log("Bot: clock " + std::to_string(lastClock) + " at " + std::to_string(now.count()));
    }
    matchSeconds += deltaSeconds;
    if (settings.leaveAfterSeconds > 0 && matchSeconds >= settings.leaveAfterSeconds) {
        Log("Bot: leaves the friend room");
        // Set before leaving, so later calls return at the top without touching the controller.
        hasLeft = true;
        controller.OnClickExitRoom();
        return true;
    }
    return false;
}

}  // namespace sf
