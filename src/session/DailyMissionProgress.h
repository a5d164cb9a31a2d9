// Where the day's mission progress goes (a mission id and how much to add) when
// something other than the hub should hear it (a test, a tool); while none is
// registered DailyMissionEvents raises the hub's day's missions.
#pragma once

#include <cstdint>

namespace sf {

class DailyMissionProgress {
public:
    virtual ~DailyMissionProgress() = default;
    virtual void AddMissionProgress(std::int32_t missionId, std::int32_t amount) = 0;
};

}  // namespace sf
