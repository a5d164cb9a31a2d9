// A leaderboard for tests: boards kept in memory under the local user's id,
// answers through the main-thread queue. The test chooses the local user,
// whether authentication fails, and sees which boards were shown.
#pragma once

#include <map>

#include "platform/http/HttpClient.h"
#include "platform/leaderboard/Leaderboard.h"

namespace sf {

class InProcessLeaderboard : public Leaderboard {
public:
    explicit InProcessLeaderboard(PostToMainThread postToMainThread);

    void Activate() override { isActivated = true; }
    bool IsActivated() const override { return isActivated; }
    void Authenticate(AuthenticateCallback onAuthenticated) override;
    bool IsAuthenticated() const override { return isAuthenticated; }
    LeaderboardUser LocalUser() const override;
    void ReportScore(std::string_view boardId, std::int64_t score, ReportScoreCallback onReported) override;
    void LoadTopScores(std::string_view boardId, int count, TopScoresCallback onLoaded) override;
    void ShowLeaderboardUI(std::string_view boardId) override;

    void SetUser(LeaderboardUser user) { configuredUser = std::move(user); }
    void SetAuthenticationFails(bool fails) { isAuthenticationFailing = fails; }
    int AuthenticateCount() const { return authenticateCount; }
    const std::vector<std::string>& ShownBoards() const { return shownBoards; }

private:
    const PostToMainThread postToMainThread;
    bool isActivated = false;
    bool isAuthenticated = false;
    bool isAuthenticationFailing = false;
    int authenticateCount = 0;
    LeaderboardUser configuredUser{"00000000000000000000000000000002", "Local Player"};
    std::map<std::string, std::map<std::string, LeaderboardEntry>, std::less<>> boards;
    std::vector<std::string> shownBoards;
};

}  // namespace sf
