/*
 * Publishes the profile members, and a network when there is a room, in the global Services table
 * as plain pointers to what this object owns.
 */
#include "app/application/CombatServicesRun.h"

#include "combat/RoomCombatNetwork.h"
#include "platform/engine/Services.h"

namespace sf {

CombatServicesRun::CombatServicesRun(RoomService* room) {
    Services::Set<CombatProfile>(&combatProfile);
    Services::Set<FirstPersonProfile>(&firstPersonProfile);
    Services::Set<PlayersMetSocial>(&playersMetSocial);
    if (room) {
        network = std::make_unique<RoomCombatNetwork>(*room);
        Services::Set<CombatNetwork>(network.get());
    }
}

// Unregisters in reverse order before the members are destroyed, so no entry outlives its object.
CombatServicesRun::~CombatServicesRun() {
    if (network) Services::Set<CombatNetwork>(nullptr);
    Services::Set<PlayersMetSocial>(nullptr);
    Services::Set<FirstPersonProfile>(nullptr);
    Services::Set<CombatProfile>(nullptr);
}

}  // namespace sf
