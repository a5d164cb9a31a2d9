// Where the match reports daily-mission progress (a mission id and how much to
// add). The daily-mission controller registers itself in Services; while none
// is registered the match keeps playing and the events go nowhere.
#pragma once

#include <cstdint>

namespace sf {

class MatchMissionEvents {
public:
    virtual ~MatchMissionEvents() = default;
    virtual void AddMissionProgress(std::int32_t missionId, std::int32_t amount) = 0;
};

}  // namespace sf
