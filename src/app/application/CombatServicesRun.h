// What the combatants, the first-person player and the match's result screen ask
// of a running game: the live hub's profile (items, levels, settings), its friend
// records (the players met) and, when the run has a room service, the network of
// their views. Registered for as long as this lives.
#pragma once

#include <memory>

#include "combat/HubCombatProfile.h"
#include "combat/HubFirstPersonProfile.h"
#include "match/HubPlayersMetSocial.h"

namespace sf {

class RoomCombatNetwork;
class RoomService;

class CombatServicesRun {
public:
    // `room` may be null: offline play needs no network.
    explicit CombatServicesRun(RoomService* room);
    ~CombatServicesRun();
    CombatServicesRun(const CombatServicesRun&) = delete;
    CombatServicesRun& operator=(const CombatServicesRun&) = delete;

private:
    HubCombatProfile combatProfile;
    HubFirstPersonProfile firstPersonProfile;
    HubPlayersMetSocial playersMetSocial;
    std::unique_ptr<RoomCombatNetwork> network;
};

}  // namespace sf
