// The player's progression rules: the level-up check (one level per check, the
// left level's bonus paid, the new level's record taken), and the leaderboard
// reports of the best score and the top level, fire-and-forget. Level and coins of
// a level-up are stored in one batch, so a killed process never keeps one without
// the other.
#pragma once

#include <cstdint>
#include <string>

#include "platform/leaderboard/Leaderboard.h"
#include "session/CheckedPrefs.h"
#include "session/LevelInfo.h"
#include "session/LevelInfoTable.h"

namespace sf {

// The hub's progression values, changed in place.
struct PlayerProgress {
    std::int32_t& userLevel;
    std::int32_t& userExp;
    std::int32_t& userCoin;
    LevelInfo& currLevelInfo;
};

// The board ids are deployment settings ("leaderboardID", "leaderboardIDTopLevel").
struct LeaderboardIds {
    std::string leaderboardID;
    std::string leaderboardIDTopLevel;
};

class Progression {
public:
    // The level setter refuses every change from here on, so no check raises it further.
    static constexpr std::int32_t kLevelCap = 100;

    // `leaderboard` may be null when the platform has none (reports are dropped).
    Progression(Leaderboard* leaderboard, LeaderboardIds ids);

    // True when a level was gained. Refused (false) at the level cap, while the
    // experience is below the record's ExpNextLevel, when the record's bounds are
    // broken (a data error that would otherwise pay a bonus at every check), or
    // when the store cannot take the change.
    static bool CheckLevelUp(CheckedPrefs& prefs, const LevelInfoTable& levels, PlayerProgress progress);

    void UpdateBestScore(std::int32_t newScore) const;
    void UpdateTopLevel(std::int32_t newLevel) const;
    void ShowLeaderBoard() const;

private:
    void Report(const std::string& boardId, std::int64_t score) const;

    Leaderboard* leaderboard;
    LeaderboardIds ids;
};

}  // namespace sf
