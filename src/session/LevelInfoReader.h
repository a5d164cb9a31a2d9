// Reads the record of one player level from its text resource "Data/Level/level_"
// followed by the level in three digits (data/Level/level_007.txt for level 7);
// the game reads it through the engine's text resources (LevelInfoTable).
// Never fails: what cannot be read keeps its default, with a logged error.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "session/LevelInfo.h"

namespace sf {

inline constexpr std::string_view kLevelResourcePrefix = "Data/Level/level_";

// "level_" and the level with at least three digits: "level_007".
std::string GetLevelFileName(std::int32_t level);
// The level's resource path: "Data/Level/level_007".
std::string GetLevelResourcePath(std::int32_t level);
// The record of `level` from file text; `sourceName` names the file in error lines.
LevelInfo ParseLevelInfo(std::int32_t level, std::string_view text, std::string_view sourceName);
// The record of `level` from the text `readText` gives (nothing for a missing file);
// a missing file is a logged error and the defaults (Level set, MultiExp 1, every
// other value 0). No text is asked for below level 1.
LevelInfo ReadLevelInfo(std::int32_t level, const std::function<std::optional<std::string>()>& readText,
                        std::string_view sourceName);
// The record of `level` from its file in `levelDirectory` (tools and tests without an engine).
LevelInfo LoadLevelInfo(std::int32_t level, const std::filesystem::path& levelDirectory);
// data/Level of the source tree.
std::filesystem::path DefaultLevelDirectory();

}  // namespace sf
