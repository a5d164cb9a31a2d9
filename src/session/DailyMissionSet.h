// The day's set of daily missions: the generator that draws it for a level, the
// corrected calendar day it belongs to, and the home's day check that makes a new
// set once a new corrected day has begun. The hub's mission operations
// (`CreateNewDailyMission`, `ChangeDailyMissionValue`, ...) are defined beside them.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "session/IdMap.h"

namespace sf {

// Mission states in `ListDailyMissionState`.
inline constexpr std::int32_t kMissionInProgress = 1;
inline constexpr std::int32_t kMissionCompleted = 2;
inline constexpr std::int32_t kMissionClaimed = 3;
// `CurrDailyMissionState` values.
inline constexpr std::int32_t kDailySetNew = 0;
inline constexpr std::int32_t kDailySetOpened = 1;
inline constexpr std::int32_t kDailySetAllDone = 2;
inline constexpr std::int32_t kDailySetFinished = 3;

struct DailyMissionSet {
    IdMap state, value, target;
};

// The ids a new set draws, in drawing order (companions 24 and 25 included).
std::vector<std::int32_t> PickDailyMissionIds(std::int32_t level, bool isFirstMission, std::mt19937& random);
// A whole new set: mission 1 (already claimable) first when `isFirstMission`, then
// the picked ids in progress with their targets for `level`.
DailyMissionSet DrawDailyMissionSet(std::int32_t level, bool isFirstMission, std::mt19937& random);

// The start of the calendar day of the corrected time (`CurrServerTime` +
// `DeltaTimeWithServer`), in the profile's seconds.
std::int64_t CorrectedDayStart();
// The home's day check: on a new corrected day (its start more than 100 s after
// `LastTimeCreateDailyMission`) stores the day, resets the activity points and
// makes a new set with mission 1; true when it did.
bool CheckCreateNewDailyMission();
// The state a row shows: 2 for a mission in progress whose value has reached its target.
std::int32_t ShownDailyMissionState(std::int32_t missionId);
// Whether any mission of the set waits to be claimed (the home's completed icon).
bool HasClaimableDailyMission();

}  // namespace sf
