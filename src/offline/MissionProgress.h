// The rules of offline progress: the stars of a clear, its reward, and the two
// progress keys "user_unlock_mission" (the highest unlocked mission) and
// "user_list_mission" (best stars per mission) as the board and the offline
// controller read and write them. Pure functions, so the rules test alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sf {

struct MissionInfo;

// The first mission, unlocked on every profile.
inline constexpr std::int32_t kFirstMissionId = 101;

// Best stars per mission id, in stored order.
using MissionScores = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Reads "id:stars" entries joined by ","; entries that do not read as two
// integers are skipped, and a repeated id keeps its first place and the larger stars.
MissionScores ReadMissionScores(std::string_view text);
std::string WriteMissionScores(const MissionScores& scores);
// The stars stored for a mission, 0 when it has none.
std::int32_t StarsOf(const MissionScores& scores, std::int32_t missionId);
// Adds the mission last, or keeps the larger of its old and new stars in place.
void RecordMissionStars(MissionScores& scores, std::int32_t missionId, std::int32_t stars);

// A stored unlock value below the first mission (a damaged or foreign value) reads as the first.
std::int32_t ReadUnlockMission(std::int32_t storedValue);

// 3 with at least 70 % hp and more head shots than a third of the zombies,
// else 2 with at least 50 % hp, else 1.
std::int32_t MissionStars(float playerHp, std::int32_t headshotCounter, std::int32_t totalEnemy);

struct MissionReward {
    std::int32_t exp = 0;
    std::int32_t coin = 0;
};

// The base reward of a clear times the stars: the unlock rewards for the first
// clear of the newest unlocked mission (no stars before), the normal ones otherwise.
MissionReward ClearReward(const MissionInfo& mission, std::int32_t unlockMission, std::int32_t starsBefore,
                          std::int32_t stars);

}  // namespace sf
