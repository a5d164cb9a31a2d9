/*
 * Applies the level-up rule to the hub's values and passes scores on to the leaderboard.
 * CheckLevelUp runs its refusals first, then stores the new level and coins, and changes the
 * values in memory last, so a failed write leaves them as they were. Both score updates go through
 * Report, which drops them when there is no leaderboard or no board id.
 */
#include "session/Progression.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "base/Log.h"
#include "session/ProfileKeys.h"

namespace sf {

Progression::Progression(Leaderboard* leaderboard, LeaderboardIds ids)
    : leaderboard(leaderboard), ids(std::move(ids)) {}

bool Progression::CheckLevelUp(CheckedPrefs& prefs, const LevelInfoTable& levels, PlayerProgress progress) {
    const LevelInfo& left = progress.currLevelInfo;
    if (progress.userLevel >= kLevelCap) return false;
    if (progress.userExp < left.ExpNextLevel) return false;
    if (left.ExpNextLevel <= left.ExpStartLevel) {
        LogError("Level " + std::to_string(progress.userLevel) +
                 " has no experience span; the level-up is refused until its file is fixed");
        return false;
    }
    const std::int32_t newLevel = progress.userLevel + 1;
    // Summed in 64 bits and then capped: 2147483600 coins plus a bonus of 100 make 2147483700,
    // which is kept as 2147483647 instead of overflowing.
    const std::int64_t coins = static_cast<std::int64_t>(progress.userCoin) + left.BonusLevelUp;
    const std::int32_t newCoin =
        static_cast<std::int32_t>(std::min<std::int64_t>(coins, std::numeric_limits<std::int32_t>::max()));
    if (!prefs.SetValues({{std::string(kUserLevel.key), newLevel}, {std::string(kUserCoin.key), newCoin}})) {
        LogError("Level-up to " + std::to_string(newLevel) + " could not be stored; kept at " +
                 std::to_string(progress.userLevel));
        return false;
    }
    progress.userLevel = newLevel;
    progress.userCoin = newCoin;
    // Replaced last because `left` refers to this same record: from here on it describes the new
    // level, no longer the one whose bonus was paid.
    progress.currLevelInfo = levels.GetLevelInfo(newLevel);
    return true;
}

void Progression::Report(const std::string& boardId, std::int64_t score) const {
    if (leaderboard == nullptr) return;
    if (boardId.empty()) {
        LogError("Leaderboard report skipped: the board id setting is missing");
        return;
    }
    leaderboard->ReportScore(boardId, score, [](bool) {});
}

void Progression::UpdateBestScore(std::int32_t newScore) const { Report(ids.leaderboardID, newScore); }

void Progression::UpdateTopLevel(std::int32_t newLevel) const { Report(ids.leaderboardIDTopLevel, newLevel); }

void Progression::ShowLeaderBoard() const {
    if (leaderboard == nullptr) return;
    leaderboard->ShowLeaderboardUI(ids.leaderboardID);
}

}  // namespace sf
