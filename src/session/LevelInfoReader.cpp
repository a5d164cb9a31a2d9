// Level file format: one field per line, a name, "=" and a decimal value; the name
// and the value are trimmed, so "HpMax = 120" reads as "HpMax=120" (blanks inside
// the number are still an error). Names (case-sensitive):
//   ExpStartLevel ExpNextLevel MapUnlock Accuracy Speed HpMax BonusLevelUp BonusExp
//   MultiExp MaxBonusExp MaxBonusCoin
// Example:
//   ExpStartLevel=0
//   ExpNextLevel=40
//   HpMax=100
// Lines with other names and blank lines are ignored; a field not given keeps its
// default (MultiExp 1, all else 0). A line is rejected with a logged error, its field
// keeping the default, when it has no "=", its value is not a decimal integer or is
// negative, HpMax or Speed is 0, or its name was already given. Bounds that leave no
// room (ExpNextLevel not above ExpStartLevel) are reported and kept.
#include "session/LevelInfoReader.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <vector>

#include "base/Log.h"
#include "session/ItemDataReader.h"

namespace sf {
namespace {

struct LevelField {
    std::string_view name;
    std::int32_t LevelInfo::*member;
    bool mustBePositive;
};

const std::array<LevelField, 11> kFields = {{
    {"ExpStartLevel", &LevelInfo::ExpStartLevel, false},
    {"ExpNextLevel", &LevelInfo::ExpNextLevel, false},
    {"MapUnlock", &LevelInfo::MapUnlock, false},
    {"Accuracy", &LevelInfo::Accuracy, false},
    {"Speed", &LevelInfo::Speed, true},
    {"HpMax", &LevelInfo::HpMax, true},
    {"BonusLevelUp", &LevelInfo::BonusLevelUp, false},
    {"BonusExp", &LevelInfo::BonusExp, false},
    {"MultiExp", &LevelInfo::MultiExp, false},
    {"MaxBonusExp", &LevelInfo::MaxBonusExp, false},
    {"MaxBonusCoin", &LevelInfo::MaxBonusCoin, false},
}};

const LevelField* FindField(std::string_view name) {
    for (const LevelField& field : kFields) {
        if (field.name == name) return &field;
    }
    return nullptr;
}

}  // namespace

namespace {

std::string LevelDigits(std::int32_t level) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", static_cast<int>(level));
    return digits;
}

}  // namespace

std::string GetLevelFileName(std::int32_t level) { return "level_" + LevelDigits(level); }

std::string GetLevelResourcePath(std::int32_t level) {
    return std::string(kLevelResourcePrefix) + LevelDigits(level);
}

LevelInfo ParseLevelInfo(std::int32_t level, std::string_view text, std::string_view sourceName) {
    LevelInfo info;
    info.Level = level;
    std::vector<std::string_view> given;
    std::size_t lineNumber = 0;
    for (const std::string_view line : SplitDataLines(text)) {
        ++lineNumber;
        if (TrimWhiteSpace(line).empty()) continue;
        auto reject = [&](std::string_view problem) {
            LogError(std::string(sourceName) + " line " + std::to_string(lineNumber) + ": " +
                     std::string(problem) + "; line skipped");
        };
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            reject("no \"=\" in \"" + std::string(line) + "\"");
            continue;
        }
        const LevelField* field = FindField(TrimWhiteSpace(line.substr(0, equals)));
        if (!field) continue;
        const std::string name(field->name);
        const std::string_view value = TrimWhiteSpace(line.substr(equals + 1));
        const std::optional<std::int32_t> number = ParseDataInteger(value);
        if (!number) {
            reject(name + " is not a decimal integer: \"" + std::string(value) + "\"");
        } else if (*number < 0) {
            reject(name + " is negative");
        } else if (field->mustBePositive && *number == 0) {
            reject(name + " must be above 0");
        } else if (std::find(given.begin(), given.end(), field->name) != given.end()) {
            reject(name + " was already given");
        } else {
            info.*(field->member) = *number;
            given.push_back(field->name);
        }
    }
    if (info.ExpNextLevel <= info.ExpStartLevel) {
        LogError(std::string(sourceName) + ": ExpNextLevel " + std::to_string(info.ExpNextLevel) +
                 " is not above ExpStartLevel " + std::to_string(info.ExpStartLevel));
    }
    return info;
}

LevelInfo ReadLevelInfo(std::int32_t level, const std::function<std::optional<std::string>()>& readText,
                        std::string_view sourceName) {
    LevelInfo defaults;
    defaults.Level = level;
    if (level < 1) {
        LogError("No level file for level " + std::to_string(level) + "; levels start at 1");
        return defaults;
    }
    const std::optional<std::string> text = readText();
    if (!text) {
        LogError("Level file of level " + std::to_string(level) +
                 " is missing; its record keeps the defaults");
        return defaults;
    }
    return ParseLevelInfo(level, *text, sourceName);
}

LevelInfo LoadLevelInfo(std::int32_t level, const std::filesystem::path& levelDirectory) {
    const std::filesystem::path file = levelDirectory / (GetLevelFileName(level) + ".txt");
    return ReadLevelInfo(
        level, [&file] { return ReadDataFile(file); }, file.string());
}

std::filesystem::path DefaultLevelDirectory() { return std::filesystem::path(SQUADFALL_DATA_DIR) / "Level"; }

}  // namespace sf
