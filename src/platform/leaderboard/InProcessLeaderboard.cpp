/*
 * Keeps each board as a map from user id to that user's best entry, and ranks entries only when
 * they are read. Every request computes its result at once and posts just the callback to the main
 * thread, so state has already changed before the caller hears the answer. Reporting needs an
 * earlier successful authentication; reading the top scores does not.
 */
#include "platform/leaderboard/InProcessLeaderboard.h"

#include <algorithm>

namespace sf {

InProcessLeaderboard::InProcessLeaderboard(PostToMainThread postToMainThread)
    : postToMainThread(std::move(postToMainThread)) {}

void InProcessLeaderboard::Authenticate(AuthenticateCallback onAuthenticated) {
    ++authenticateCount;
    // Recomputed on each call, so a failed repeat signs the user out.
    isAuthenticated = isActivated && !isAuthenticationFailing;
    postToMainThread([onAuthenticated = std::move(onAuthenticated), result = isAuthenticated] {
        if (onAuthenticated) onAuthenticated(result);
    });
}

LeaderboardUser InProcessLeaderboard::LocalUser() const {
    return isAuthenticated ? configuredUser : LeaderboardUser{};
}

void InProcessLeaderboard::ReportScore(std::string_view boardId, std::int64_t score,
                                       ReportScoreCallback onReported) {
    const bool isAccepted = isAuthenticated && IsValidBoardId(boardId);
    if (isAccepted) {
        LeaderboardEntry& entry = boards[std::string(boardId)][configuredUser.id];
        // An empty user id marks an entry the map has just created, which lets a first score of 0
        // or below be stored. With 50 stored, a report of 40 changes nothing yet still answers
        // true.
        if (entry.userId.empty() || score > entry.score) {
            entry = {0, configuredUser.id, configuredUser.userName, score};
        }
    }
    postToMainThread([onReported = std::move(onReported), isAccepted] {
        if (onReported) onReported(isAccepted);
    });
}

void InProcessLeaderboard::LoadTopScores(std::string_view boardId, int count, TopScoresCallback onLoaded) {
    std::optional<LeaderboardEntries> answer;
    if (IsValidBoardId(boardId) && count > 0) {
        answer.emplace();
        if (const auto board = boards.find(boardId); board != boards.end()) {
            for (const auto& [userId, entry] : board->second) answer->push_back(entry);
        }
        std::sort(answer->begin(), answer->end(), [](const LeaderboardEntry& a, const LeaderboardEntry& b) {
            return a.score != b.score ? a.score > b.score : a.userId < b.userId;
        });
        // Ranks are given after sorting and cutting, so they run from 1 without gaps, even for
        // equal scores.
        if (answer->size() > static_cast<std::size_t>(count)) answer->resize(count);
        for (std::size_t i = 0; i < answer->size(); ++i) (*answer)[i].rank = static_cast<int>(i) + 1;
    }
    postToMainThread([onLoaded = std::move(onLoaded), answer = std::move(answer)] {
        if (onLoaded) onLoaded(answer);
    });
}

void InProcessLeaderboard::ShowLeaderboardUI(std::string_view boardId) { shownBoards.emplace_back(boardId); }

}  // namespace sf
