// A live hub over an in-memory store with the shipped catalogue and levels, a
// fixed seed and a manual local clock, for the daily screens' tests.
#pragma once

#include <cstdint>

#include "HubTestSecrets.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "session/GameMaster.h"
#include "session/LevelInfoReader.h"
#include "session/LevelInfoTable.h"

namespace sf::test {

// Noon of a day in 2025, in the profile's seconds.
inline constexpr std::int64_t kNoon = 63900000000 - 63900000000 % 86400 + 43200;

struct DailyHub {
    explicit DailyHub(std::uint32_t seed = 7) : hub(store, Services(seed, levels, now)) {
        GameMaster::LoadSettingParams();
        GameMaster::LoadUserData();
        GameMaster::LoadItemInfo();
        GameMaster::LoadListUserItem();
        GameMaster::LoadListDailyMission();
    }

    static GameMasterServices Services(std::uint32_t seed, const LevelInfoTable& levels,
                                       const std::int64_t& now) {
        return GameMasterServices{.deviceId = "daily-device",
                                  .secrets = HubTestSecrets(),
                                  .localClock = [&now] { return now; },
                                  .randomSeed = seed,
                                  .levelTable = &levels};
    }

    // The server answered `serverTime` and the device clock agrees with it.
    void SetServerDay(std::int64_t serverTime) {
        GameMaster::SetCurrServerTime(serverTime);
        GameMaster::SetDeltaTimeWithServer(0);
    }

    std::int64_t now = kNoon;
    MemoryPreferenceStore store;
    const LevelInfoTable levels = LevelInfoTable::Load(DefaultLevelDirectory());
    GameMaster hub;
};

}  // namespace sf::test
