/*
 * Turns the stored "id:stars" text into a list and back, and works out what a finished mission
 * earns. Reading puts its entries through RecordMissionStars, the same merge that records a new
 * clear, so a list read from text holds an id once. ClearReward needs the stars from before the
 * clear, so they must be looked up before the new ones are merged in. No state is kept between
 * calls.
 */
#include "offline/MissionProgress.h"

#include <algorithm>
#include <charconv>

#include "offline/MissionInfo.h"
#include "base/Log.h"

namespace sf {
namespace {

// Outer spaces are dropped, but the rest must be used up whole: " 7 " reads as 7, while "7x", "+7"
// and an empty text fail. On failure value may already have changed ("7x" leaves 7), so use it
// only after true.
bool ParseWhole(std::string_view text, std::int32_t& value) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

}  // namespace

MissionScores ReadMissionScores(std::string_view text) {
    MissionScores scores;
    std::size_t start = 0;
    // The last entry sets start to size + 1, which ends the loop; start == size is still a valid,
    // empty entry, as after a trailing comma.
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view entry = text.substr(start, end - start);
        start = end + 1;
        if (entry.empty()) continue;
        const std::size_t colon = entry.find(':');
        std::int32_t id = 0, stars = 0;
        if (colon == std::string_view::npos || entry.find(':', colon + 1) != std::string_view::npos ||
            !ParseWhole(entry.substr(0, colon), id) || !ParseWhole(entry.substr(colon + 1), stars)) {
            LogWarning("user_list_mission: entry '" + std::string(entry) + "' skipped");
            continue;
        }
        RecordMissionStars(scores, id, stars);
    }
    return scores;
}

std::string WriteMissionScores(const MissionScores& scores) {
    std::string text;
    for (const auto& [id, stars] : scores) {
        if (!text.empty()) text += ',';
        text += std::to_string(id) + ":" + std::to_string(stars);
    }
    return text;
}

std::int32_t StarsOf(const MissionScores& scores, std::int32_t missionId) {
    for (const auto& [id, stars] : scores) {
        if (id == missionId) return stars;
    }
    return 0;
}

void RecordMissionStars(MissionScores& scores, std::int32_t missionId, std::int32_t stars) {
    for (auto& [id, best] : scores) {
        if (id == missionId) {
            best = std::max(best, stars);
            return;
        }
    }
    scores.emplace_back(missionId, stars);
}

std::int32_t ReadUnlockMission(std::int32_t storedValue) { return std::max(storedValue, kFirstMissionId); }

std::int32_t MissionStars(float playerHp, std::int32_t headshotCounter, std::int32_t totalEnemy) {
    // The division drops the remainder: of 10 zombies a third counts as 3, so 4 head shots are
    // needed.
    if (playerHp >= 0.7f && headshotCounter > totalEnemy / 3) return 3;
    if (playerHp >= 0.5f) return 2;
    return 1;
}

MissionReward ClearReward(const MissionInfo& mission, std::int32_t unlockMission, std::int32_t starsBefore,
                          std::int32_t stars) {
    const bool isFirstClear = unlockMission == mission.MissionId && starsBefore <= 0;
    // Multiplied in 64 bits so that the product can't overflow before the clamp: 2000000000 times
    // 3 stars gives 2147483647, and a negative reward gives 0.
    const std::int64_t exp = isFirstClear ? mission.BonusExpUnlock : mission.BonusExp;
    const std::int64_t coin = isFirstClear ? mission.BonusGoldUnlock : mission.BonusGold;
    const auto clampToInt = [](std::int64_t value) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, INT32_MAX));
    };
    return {clampToInt(exp * stars), clampToInt(coin * stars)};
}

}  // namespace sf
