// The leaderboard service of our own deployment. The local user is the stable
// identity of LeaderboardIdentity.h; boards live in the cloud database, so every
// player of one server shares them:
//   leaderboards/<board>/<cloud user id>  = {"name": "<player name>", "score": <integer>}
// The entry key is the database user the device's token belongs to, so the
// database's rules let a device write its own entries only. A report first
// reads the stored entry and writes only a better score. The top scores are
// read with orderBy "score" and limitToLast, then ranked best first (ties by
// user id). The leaderboard screen of a headless run is the log.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/http/HttpClient.h"
#include "platform/leaderboard/Leaderboard.h"

namespace sf {

// What the service needs to know about the player's cloud account; each is read
// when a request is made, so the account may appear later in the run.
struct LeaderboardCloudAccount {
    std::function<std::string()> userId;      // empty: no cloud user yet
    std::function<std::string()> authToken;   // empty: none; never logged
    std::function<std::string()> playerName;  // the name shown on the boards
};

class CloudLeaderboard : public Leaderboard {
public:
    // `databaseRoot` is an absolute http(s) address ending in "/".
    CloudLeaderboard(HttpClient& http, std::string databaseRoot, std::filesystem::path dataFolder,
                     LeaderboardCloudAccount account, PostToMainThread postToMainThread);

    void Activate() override;
    bool IsActivated() const override { return isActivated; }
    void Authenticate(AuthenticateCallback onAuthenticated) override;
    bool IsAuthenticated() const override { return localUser.has_value(); }
    LeaderboardUser LocalUser() const override { return localUser.value_or(LeaderboardUser{}); }
    void ReportScore(std::string_view boardId, std::int64_t score, ReportScoreCallback onReported) override;
    void LoadTopScores(std::string_view boardId, int count, TopScoresCallback onLoaded) override;
    void ShowLeaderboardUI(std::string_view boardId) override;

private:
    std::string EntryAddress(std::string_view boardId, std::string_view userId) const;
    std::string WithAuth(std::string address, bool hasQuery) const;
    void WriteBetterScore(std::string boardId, std::string userId, std::int64_t score,
                          const HttpResponse& stored, ReportScoreCallback onReported);
    template <class Callback, class... Arguments>
    void Answer(Callback callback, Arguments... arguments) const;

    HttpClient& http;
    const std::string databaseRoot;
    const std::filesystem::path dataFolder;
    const LeaderboardCloudAccount account;
    const PostToMainThread postToMainThread;
    bool isActivated = false;
    std::optional<LeaderboardUser> localUser;
    std::shared_ptr<int> lifetime = std::make_shared<int>(0);
};

// A board node's JSON text -> its entries ranked best first; "null" is an empty
// board; nothing when it is not a JSON object. Children that are not
// {"name": text, "score": integer} are skipped.
std::optional<LeaderboardEntries> ParseLeaderboardNode(std::string_view body);

// The score stored in one entry's JSON text; nothing for "null" or anything unreadable.
std::optional<std::int64_t> ParseLeaderboardScore(std::string_view body);

}  // namespace sf
