// What the game sees of a room and its players. The wire types (Value, RoomOptions,
// RpcTarget, RoomErrorCode, DisconnectCause, RoomListEntry) are shared with roomd so
// both sides agree on them; this header adds the client's view of a room.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "roomd/wire/Messages.h"

namespace sf {

// The room service's two teams; team 1 of a match is Blue, team 2 Red.
enum class RoomTeam { None = 0, Blue = 1, Red = 2 };

// The player property that holds the room-service team (an int: 1 blue, 2 red).
inline constexpr const char* kTeamPropertyKey = "team";

// Receivers of a remote call; the buffered ones are replayed to later joiners.
using ReceiverGroup = RpcTarget;

struct RoomPlayer {
    std::int32_t actorNumber = 0;
    std::string nickname;
    ValueMap properties;
    bool isLocal = false;
    bool isInactive = false;  // dropped; may still come back

    RoomTeam Team() const;
    // The property's value, or Null when the player has none.
    Value Property(const std::string& key) const;
};

struct RoomInfo {
    std::string name;
    RoomOptions options;
    ValueMap properties;
    std::map<std::int32_t, RoomPlayer> players;  // by actor number, dropped players included
    std::int32_t masterActorNumber = 0;
    std::int32_t localActorNumber = 0;

    Value Property(const std::string& key) const;
    // Players present (not dropped), lowest actor number first.
    std::vector<const RoomPlayer*> ActivePlayers() const;
    int ActivePlayerCount() const;
};

struct RoomCall {
    std::int32_t senderActorNumber = 0;  // stamped by the server; the local actor for local runs
    std::int32_t viewId = 0;
    std::string name;
    ValueList args;
};

// What a network view does with room traffic. `onCall` runs remote calls addressed to
// the view; `writeState` (owned views only) fills the next state update at the room's
// send rate; `readState` takes other players' updates for the view.
struct RoomViewHandlers {
    std::function<void(const RoomCall&)> onCall;
    std::function<void(ValueList&)> writeState;
    std::function<void(const ValueList&, std::int32_t senderActorNumber)> readState;
};

// Views below this id belong to the scene (shared by every device); a player's views
// are its actor number * kViewIdsPerPlayer + 1 ... kViewIdsPerPlayer - 1.
inline constexpr std::int32_t kViewIdsPerPlayer = 1000;

}  // namespace sf
