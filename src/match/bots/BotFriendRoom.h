// What a bot does in a friend room (`squadfall --bot --room-key NNNNNN`): it makes
// the room under the key (`--room-create`) or joins it, picks its team (`--team`,
// taking the other one when that team is full), and, as the creator, starts the
// match once `--room-start-at` players have picked. During the match it logs the
// room clock against the wall clock, "Bot: clock N at MS" (MS: milliseconds since
// the epoch), so runs on one machine can be compared; it may leave the room
// `--leave-after` seconds into the match; and once the result shows it logs
// "Bot: friend room result team T: L to O" (its team's kills, then the others').
#pragma once

#include <cstdint>
#include <string>

namespace sf {

class GameController;

struct BotFriendRoomSettings {
    std::string roomKey;  // empty: not a friend room
    bool isCreator = false;
    std::int32_t team = 1;            // the team tried first
    std::int32_t startAtPlayers = 2;  // the creator starts once this many picked
    float leaveAfterSeconds = 0;      // 0: stays to the end
};

class BotFriendRoom {
public:
    static constexpr float kResultSettleSeconds = 2.0f;

    explicit BotFriendRoom(BotFriendRoomSettings settings) : settings(std::move(settings)) {}

    bool IsFriendRoom() const { return !settings.roomKey.empty(); }
    // Sets the hub's friend-room fields before the join.
    void PrepareJoin() const;
    // One frame in the match scene; true once the bot is done with the room (it left,
    // or the result has settled).
    bool Play(GameController& controller, float deltaSeconds);
    bool HasLeft() const { return hasLeft; }

private:
    BotFriendRoomSettings settings;
    bool hasPicked = false;
    bool hasLeft = false;
    std::int32_t lastClock = -1;
    float matchSeconds = 0;
    float resultSeconds = 0;
};

}  // namespace sf
