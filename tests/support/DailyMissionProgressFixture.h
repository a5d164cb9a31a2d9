// The hub's daily missions opened for a test of the events that raise them:
// every kind in progress with a target far above what a test reaches, and the
// progress read back as the missions that moved.
#pragma once

#include <cstdint>
#include <map>

#include "session/GameMaster.h"
#include "session/IdMap.h"

namespace sf::test {

inline void OpenEveryMission(std::int64_t target = 100) {
    IdMap state, value, targets;
    for (std::int32_t id = 1; id <= 30; ++id) {
        state.Set(id, 1);
        value.Set(id, 0);
        targets.Set(id, target);
    }
    GameMaster::SetListDailyMissionState(state);
    GameMaster::SetListDailyMissionValue(value);
    GameMaster::SetListDailyMissionTarget(targets);
}

// The mission progress that is not 0, by mission id.
inline std::map<std::int32_t, std::int64_t> RaisedMissions() {
    std::map<std::int32_t, std::int64_t> raised;
    for (const auto& [id, value] : GameMaster::ListDailyMissionValue()) {
        if (value != 0) raised[id] = value;
    }
    return raised;
}

}  // namespace sf::test
