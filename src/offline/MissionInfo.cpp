// Mission resource format: one "Key=Value" per line (CR before the line end is
// dropped). The key is trimmed, the value is kept as written; integer values are
// decimal, positions are "x,y,z" and spawn lists "x,y,z;x,y,z;...". Lines without
// "=" or with other keys are ignored; absent keys leave their field 0 or empty.
#include "offline/MissionInfo.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "base/Log.h"
#include "platform/engine/TextResources.h"

namespace sf {
namespace {

// Returns a view into the same characters, so the result is valid only as long as the caller's
// text.
std::string_view Trim(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Yields one more part than there are separators, keeping empty ones: "a,,b" gives three parts and
// an empty text gives one empty part. ParseMissionVector relies on this to count its coordinates.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

std::optional<std::int32_t> ParseInt(std::string_view text) {
    text = Trim(text);
    // std::from_chars accepts neither leading spaces nor a plus sign, so both are removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed, so "12a" is refused rather than read as 12. A number too
    // large for 32 bits fails through the error code.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

std::optional<float> ParseFloat(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // std::from_chars also reads "inf" and "nan", which would make unusable positions, hence the
    // finite check.
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace

std::string MissionResourcePath(std::int32_t missionId) {
    char digits[16];
    // Pads to at least three digits: 7 gives "mission_007" and 101 gives "mission_101". The
    // longest 32-bit value takes 11 characters plus the terminator, so it fits the buffer.
    std::snprintf(digits, sizeof digits, "%03d", static_cast<int>(missionId));
    return std::string("Data/Mission/mission_") + digits;
}

std::optional<Vector3> ParseMissionVector(std::string_view text) {
    const std::vector<std::string_view> parts = Split(text, ',');
    // A position is all or nothing: "1,2" and "1,,3" both give no value instead of a partly filled
    // vector.
    if (parts.size() != 3) return std::nullopt;
    const auto x = ParseFloat(parts[0]), y = ParseFloat(parts[1]), z = ParseFloat(parts[2]);
    if (!x || !y || !z) return std::nullopt;
    return Vector3{*x, *y, *z};
}

std::vector<Vector3> ParseSpawnPoints(std::string_view text) {
    std::vector<Vector3> points;
    if (Trim(text).empty()) return points;
    for (std::string_view part : Split(text, ';')) {
        // Malformed points are dropped without a log line, so "1,0,2;;3,0,4" gives two points and
        // a trailing semicolon does no harm. The list can therefore be shorter than the text
        // suggests, or empty.
        if (const auto point = ParseMissionVector(part)) points.push_back(*point);
    }
    return points;
}

MissionInfo ReadMissionInfo(std::string_view text, std::int32_t missionId, bool withPositions,
                            std::string_view source) {
    MissionInfo info;
    // The id comes from the caller; the text has no key that sets it.
    info.MissionId = missionId;
    int lineNumber = 0;
    for (std::string_view line : Split(text, '\n')) {
        // Counted before any line is skipped, so the number in a log message matches the line in
        // the resource.
        ++lineNumber;
        // Values such as PlayerStartPos are copied untrimmed and would otherwise keep the carriage
        // return.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Only the first "=" splits the line, so a value may contain more of them.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = Trim(line.substr(0, equals));
        const std::string_view value = line.substr(equals + 1);
        // Integer keys only select their target field here, which lets them share one parse and
        // one error message below. When a key repeats, the last valid value wins.
        std::int32_t* intField = nullptr;
        if (key == "MapId")
            info.MapId = std::string(Trim(value));
        else if (key == "PlayerStartPos")
            info.PlayerStartPos = std::string(value);
        else if (key == "PlayerStartRot")
            info.PlayerStartRot = std::string(value);
        else if (key == "ListSpawPos") {
            // The key is recognised either way, but its text is copied only for callers that ask
            // for positions. The two player start fields do not depend on this flag.
            if (withPositions) info.ListSpawPos = std::string(value);
        } else if (key == "ZombieNumber")
            intField = &info.ZombieNumber;
        else if (key == "MaxZombieOnMap")
            intField = &info.MaxZombieOnMap;
        else if (key == "ZombieHp")
            intField = &info.ZombieHp;
        else if (key == "ZombieDamage")
            intField = &info.ZombieDamage;
        else if (key == "BonusExp")
            intField = &info.BonusExp;
        else if (key == "BonusGold")
            intField = &info.BonusGold;
        else if (key == "BonusExpUnlock")
            intField = &info.BonusExpUnlock;
        else if (key == "BonusGoldUnlock")
            intField = &info.BonusGoldUnlock;
        else if (key == "UnlockNextMission")
            intField = &info.UnlockNextMission;
        if (!intField) continue;
        if (const auto number = ParseInt(value)) {
            *intField = *number;
        } else {
            // A bad number is logged and reading goes on, so the field keeps its earlier value,
            // which is 0 unless a previous line set it.
            LogError(std::string(source) + ":" + std::to_string(lineNumber) + ": " + std::string(key) +
                     " is not a decimal integer: '" + std::string(value) + "'");
        }
    }
    return info;
}

std::optional<MissionInfo> LoadMissionInfo(const TextResources& resources, std::int32_t missionId,
                                           bool withPositions) {
    const std::string path = MissionResourcePath(missionId);
    const std::optional<std::string> text = resources.LoadText(path);
    if (!text) {
        LogError("Mission resource " + path + " not found");
        return std::nullopt;
    }
    // The path doubles as the source name in log messages. The record owns copies of its strings,
    // so it outlives the loaded text. Only a missing resource gives no value; a record with bad
    // numbers is still returned.
    return ReadMissionInfo(*text, missionId, withPositions, path);
}

}  // namespace sf
