/*
 * Builds the ladder of level records and answers lookups by level number or by experience total.
 * Both loaders go through one helper, which reads the levels in ascending order, so that a
 * record's index is its level minus one, and then runs the ladder check. That check only logs: a
 * ladder with breaks is still returned and used as it stands.
 */
#include "session/LevelInfoTable.h"

#include <functional>
#include <string>
#include <utility>

#include "base/Log.h"
#include "platform/engine/TextResources.h"
#include "session/LevelInfoReader.h"

namespace sf {

// The caller must pass level 1 first and leave no gaps; nothing is checked here.
LevelInfoTable::LevelInfoTable(std::vector<LevelInfo> levels) : levels(std::move(levels)) {}

namespace {

LevelInfoTable LoadLadder(std::int32_t highestLevel,
                          const std::function<LevelInfo(std::int32_t)>& loadLevel) {
    std::vector<LevelInfo> levels;
    for (std::int32_t level = 1; level <= highestLevel; ++level) levels.push_back(loadLevel(level));
    LevelInfoTable table(std::move(levels));
    table.CheckLadder();
    return table;
}

}  // namespace

LevelInfoTable LevelInfoTable::Load(const TextResources& resources, std::int32_t highestLevel) {
    return LoadLadder(highestLevel, [&resources](std::int32_t level) {
        const std::string resourcePath = GetLevelResourcePath(level);
        // The path doubles as the source name in error lines.
        return ReadLevelInfo(
            level, [&] { return resources.LoadText(resourcePath); }, resourcePath);
    });
}

LevelInfoTable LevelInfoTable::Load(const std::filesystem::path& levelDirectory, std::int32_t highestLevel) {
    return LoadLadder(highestLevel,
                      [&levelDirectory](std::int32_t level) { return LoadLevelInfo(level, levelDirectory); });
}

LevelInfo LevelInfoTable::GetLevelInfo(std::int32_t level) const {
    if (level >= 1 && level <= GetHighestLevel()) return levels[static_cast<std::size_t>(level - 1)];
    if (level > GetHighestLevel() && !levels.empty()) {
        // Changes a copy, so the stored record keeps its number: with 100 records, level 150 gets
        // the values of record 100.
        LevelInfo last = levels.back();
        last.Level = level;
        return last;
    }
    LevelInfo defaults;
    defaults.Level = level;
    return defaults;
}

std::int32_t LevelInfoTable::FindLevelForExp(std::int64_t exp) const {
    std::int32_t found = 1;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        // The last start reached wins. With starts 0, 40 and 100, 39 exp gives level 1 and 40
        // gives level 2.
        if (exp >= levels[i].ExpStartLevel) found = static_cast<std::int32_t>(i + 1);
    }
    return found;
}

// Each level must begin where the previous one ends, or experience would be lost to
// (or counted twice by) the level-up check, and the progress bar would jump.
bool LevelInfoTable::CheckLadder() const {
    bool isSound = true;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const LevelInfo& info = levels[i];
        // A missing level file fails here too, since both its bounds stay 0.
        if (info.ExpNextLevel <= info.ExpStartLevel) {
            LogError("Level " + std::to_string(info.Level) + ": ExpNextLevel is not above ExpStartLevel");
            isSound = false;
        }
        if (i > 0 && info.ExpStartLevel != levels[i - 1].ExpNextLevel) {
            LogError("Level " + std::to_string(info.Level) + " starts at " +
                     std::to_string(info.ExpStartLevel) + " exp but level " +
                     std::to_string(levels[i - 1].Level) + " ends at " +
                     std::to_string(levels[i - 1].ExpNextLevel));
            isSound = false;
        }
    }
    return isSound;
}

}  // namespace sf
