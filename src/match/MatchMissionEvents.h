// Where the match reports daily-mission progress (a mission id and how much to
// add) when something other than the hub should hear it (a test, a tool); while
// none is registered the progress goes to the hub's day's missions.
#pragma once

#include <cstdint>

namespace sf {

class MatchMissionEvents {
public:
    virtual ~MatchMissionEvents() = default;
    virtual void AddMissionProgress(std::int32_t missionId, std::int32_t amount) = 0;
};

}  // namespace sf
