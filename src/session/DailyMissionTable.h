// The thirty daily mission kinds: the rewards a claim pays, the target a new set
// draws for the player's level, and the row text with its progress part. Ids
// outside 1 to 30 have no kind: their rewards are 0 and their target 1.
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace sf {

inline constexpr std::int32_t kDailyMissionKindCount = 30;
// Activity points that open the day's reward wheel.
inline constexpr std::int32_t kDailyWheelActivityPoints = 100;

struct DailyMissionBonus {
    std::int32_t activity = 0;
    std::int32_t exp = 0;  // before `MultiExp`
    std::int32_t coin = 0;
};

class DailyMissionTable {
public:
    static bool IsMissionId(std::int32_t missionId) {
        return missionId >= 1 && missionId <= kDailyMissionKindCount;
    }
    static DailyMissionBonus Bonus(std::int32_t missionId);
    // The target of a mission made for a player of `level` (a–b ranges drawn uniformly).
    static std::int32_t DrawTarget(std::int32_t missionId, std::int32_t level, std::mt19937& random);
    // The row text: the translation of "MISSION_DESC_<id>", with the target put in
    // for "{0}" where the text takes one, then the coloured progress part (none for
    // mission 1).
    static std::string Description(std::int32_t missionId, std::int32_t target, std::int32_t value);
    // The translated text alone (target put in), for rows that show the progress apart.
    static std::string Text(std::int32_t missionId, std::int32_t target);
    static std::string ProgressPart(std::int32_t target, std::int32_t value);
    static std::string IconSprite(std::int32_t missionId) {
        return "DailyMissionIcon/" + std::to_string(missionId);
    }
};

}  // namespace sf
