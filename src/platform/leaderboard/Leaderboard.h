// The leaderboard service client: activate the service, authenticate the local
// user, report a score to a board, list a board's top scores and show the
// service's own leaderboard screen. Every completion arrives on the main thread,
// once. A board keeps each player's best reported score.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sf {

struct LeaderboardUser {
    std::string id;
    std::string userName;  // may be empty: the player has not chosen one
};

struct LeaderboardEntry {
    int rank = 0;  // 1 for the best score
    std::string userId;
    std::string name;
    std::int64_t score = 0;
};

using LeaderboardEntries = std::vector<LeaderboardEntry>;
using AuthenticateCallback = std::function<void(bool isSuccess)>;
using ReportScoreCallback = std::function<void(bool isSuccess)>;
// Nothing when the board could not be read; an empty list for a board nobody reported to.
using TopScoresCallback = std::function<void(const std::optional<LeaderboardEntries>&)>;

class Leaderboard {
public:
    virtual ~Leaderboard() = default;

    virtual void Activate() = 0;
    virtual bool IsActivated() const = 0;
    // Needs an activated service; otherwise answers false.
    virtual void Authenticate(AuthenticateCallback onAuthenticated) = 0;
    virtual bool IsAuthenticated() const = 0;
    // The signed-in user; empty fields before authentication.
    virtual LeaderboardUser LocalUser() const = 0;
    virtual void ReportScore(std::string_view boardId, std::int64_t score,
                             ReportScoreCallback onReported) = 0;
    // The best `count` scores (1 to 100), best first.
    virtual void LoadTopScores(std::string_view boardId, int count, TopScoresCallback onLoaded) = 0;
    virtual void ShowLeaderboardUI(std::string_view boardId) = 0;
};

// Board ids name a cloud node: 1 to 64 letters, digits, '.', '_' or '-'.
bool IsValidBoardId(std::string_view boardId);

}  // namespace sf
