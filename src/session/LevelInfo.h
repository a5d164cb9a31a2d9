// The record of one player level: its experience bounds, the bonus paid on leaving
// it, the player's hit points, speed and accuracy bonus while at it, and the
// factors and caps of match results. A plain value with the file's defaults.
#pragma once

#include <cstdint>

namespace sf {

struct LevelInfo {
    std::int32_t Level = 0;
    std::int32_t ExpStartLevel = 0;
    std::int32_t ExpNextLevel = 0;
    std::int32_t MapUnlock = 0;
    std::int32_t Accuracy = 0;
    std::int32_t Speed = 0;
    std::int32_t HpMax = 0;
    std::int32_t BonusLevelUp = 0;
    std::int32_t BonusExp = 0;
    std::int32_t MultiExp = 1;
    std::int32_t MaxBonusExp = 0;
    std::int32_t MaxBonusCoin = 0;

    bool operator==(const LevelInfo&) const = default;

    // (exp − ExpStartLevel) / (ExpNextLevel − ExpStartLevel), kept within 0..1 for
    // the progress bar; 0 when the bounds leave no room.
    float GetProgress(std::int64_t exp) const;
};

}  // namespace sf
