// A live hub on the shipped level table and item catalogue, with the hub-backed
// combat and first-person profiles registered while it lives: what a test needs
// to play shipped content (a map, a mission, the player's weapons) as the game does.
#pragma once

#include <string>
#include <utility>

#include "HubTestSecrets.h"
#include "combat/HubCombatProfile.h"
#include "combat/HubFirstPersonProfile.h"
#include "platform/engine/Services.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "session/GameMaster.h"
#include "session/LevelInfoReader.h"
#include "session/LevelInfoTable.h"

namespace sf::test {

struct ShippedDataHub {
    explicit ShippedDataHub(std::string deviceId)
        : hub{store, GameMasterServices{.deviceId = std::move(deviceId),
                                        .secrets = HubTestSecrets(),
                                        .randomSeed = 1,
                                        .levelTable = &levels}} {
        GameMaster::LoadUserData();
        GameMaster::LoadItemInfo();
    }

    MemoryPreferenceStore store;
    const LevelInfoTable levels = LevelInfoTable::Load(DefaultLevelDirectory());
    GameMaster hub;
    HubCombatProfile combatProfile;
    HubFirstPersonProfile firstPersonProfile;
    ScopedService<CombatProfile> combatService{&combatProfile};
    ScopedService<FirstPersonProfile> firstPersonService{&firstPersonProfile};
};

}  // namespace sf::test
