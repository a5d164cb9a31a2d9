// The offline mission record read from "Data/Mission/mission_NNN": the map, the
// zombie counts and strength, the rewards, the next mission and the start and
// spawn points. Reading never fails on a bad line; a missing resource does.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Math.h"

namespace sf {

class TextResources;

struct MissionInfo {
    std::int32_t MissionId = 0;
    std::string MapId;
    std::int32_t ZombieNumber = 0;
    std::int32_t MaxZombieOnMap = 0;
    std::int32_t ZombieHp = 0;
    std::int32_t ZombieDamage = 0;
    std::int32_t BonusExp = 0;
    std::int32_t BonusGold = 0;
    std::int32_t BonusExpUnlock = 0;
    std::int32_t BonusGoldUnlock = 0;
    std::int32_t UnlockNextMission = 0;
    std::string PlayerStartPos;
    std::string PlayerStartRot;
    std::string ListSpawPos;  // only filled when read with positions
};

// "Data/Mission/mission_" followed by the id in at least three digits.
std::string MissionResourcePath(std::int32_t missionId);

// Parses the lines of a mission resource; `source` names it in log lines.
MissionInfo ReadMissionInfo(std::string_view text, std::int32_t missionId, bool withPositions,
                            std::string_view source);

// The record of a mission from the text resources, or nothing (logged) when its
// resource does not exist.
std::optional<MissionInfo> LoadMissionInfo(const TextResources& resources, std::int32_t missionId,
                                           bool withPositions);

// Three finite decimal numbers separated by ","; nothing otherwise.
std::optional<Vector3> ParseMissionVector(std::string_view text);

// The points of "ListSpawPos": parts separated by ";", each three numbers
// separated by ","; parts that are not exactly three finite numbers are skipped.
std::vector<Vector3> ParseSpawnPoints(std::string_view text);

}  // namespace sf
