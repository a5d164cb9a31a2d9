// Every level record from 1 to the highest level, for the lookups that need the
// whole ladder: the level an experience total belongs to, and the bounds of the
// ladder. Levels are contiguous; a missing or broken file is a logged error.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "session/LevelInfo.h"

namespace sf {

class TextResources;

class LevelInfoTable {
public:
    // The profile's level setter stops here, so the level files reach this far.
    static constexpr std::int32_t kHighestLevel = 100;

    // Reads levels 1 to `highestLevel` from `levelDirectory` and reports, with logged
    // errors, a ladder whose levels do not follow on from each other.
    static LevelInfoTable Load(const TextResources& resources, std::int32_t highestLevel = kHighestLevel);
    // The same from the files of `levelDirectory` (tools and tests without an engine).
    static LevelInfoTable Load(const std::filesystem::path& levelDirectory,
                               std::int32_t highestLevel = kHighestLevel);
    explicit LevelInfoTable(std::vector<LevelInfo> levels);

    // The record of the level. A level past the last file (the level setter takes
    // any value while below 100, so a restored record can say 150) reads the last
    // file's record with its own Level, so the player keeps hit points and speed;
    // the defaults (Level set, MultiExp 1) below level 1 or for an empty table.
    LevelInfo GetLevelInfo(std::int32_t level) const;
    // The highest level whose ExpStartLevel the experience has reached (1 below every
    // bound, the highest level above them all).
    std::int32_t FindLevelForExp(std::int64_t exp) const;
    std::int32_t GetHighestLevel() const { return static_cast<std::int32_t>(levels.size()); }
    // Logs every break in the ladder; true when there is none.
    bool CheckLadder() const;

private:
    std::vector<LevelInfo> levels;  // levels[i] is level i + 1
};

}  // namespace sf
