/*
 * Keeps each player's best score per board in a cloud database reached over HTTP, and reads ranked
 * lists back. Reporting needs Activate, then Authenticate, and runs as two chained requests:
 * ReportScore reads the stored entry and WriteBetterScore replaces it only with a higher score.
 * LoadTopScores needs no local identity. Early refusals are posted through Answer, while later
 * results are passed on from within the HTTP completion. Each completion first checks a weak
 * reference to the shared lifetime member, and does nothing once that has expired.
 */
#include "platform/leaderboard/CloudLeaderboard.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "base/Log.h"
#include "platform/http/Url.h"
#include "platform/leaderboard/LeaderboardIdentity.h"

namespace sf {
namespace {

constexpr int kMaximumListed = 100;
constexpr int kShownOnScreen = 10;
constexpr std::size_t kMaximumNameBytes = 64;

// Only JSON integers count: 1200 is accepted, while 1200.0 and "1200" are treated as no score.
std::optional<std::int64_t> ReadScore(const nlohmann::json& entry) {
    const auto score = entry.find("score");
    if (score == entry.end() || !score->is_number_integer()) return std::nullopt;
    return score->get<std::int64_t>();
}

}  // namespace

// Accepts 1 to 64 ASCII letters, digits, dots, underscores and hyphens. Slashes, quotes and
// control characters are refused, so an accepted id stays one path segment and one piece of a log
// line.
bool IsValidBoardId(std::string_view boardId) {
    if (boardId.empty() || boardId.size() > 64) return false;
    return std::all_of(boardId.begin(), boardId.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
               c == '_' || c == '-';
    });
}

// Returns a ranked list, an empty list for a JSON null (how the database answers for a board with
// no entries), or nothing when the body is not an object. A malformed entry is skipped, so one bad
// record does not hide the rest of the board.
std::optional<LeaderboardEntries> ParseLeaderboardNode(std::string_view body) {
    // With exceptions turned off, a syntax error gives a discarded value, which fails the
    // is_object check below.
    const nlohmann::json node = nlohmann::json::parse(body, nullptr, false);
    if (node.is_null() && !node.is_discarded()) return LeaderboardEntries{};
    if (!node.is_object()) return std::nullopt;
    LeaderboardEntries entries;
    for (const auto& [userId, entry] : node.items()) {
        if (!entry.is_object()) continue;
        const auto name = entry.find("name");
        const auto score = ReadScore(entry);
        if (name == entry.end() || !name->is_string() || !score) continue;
        // Names are other players' text: control bytes go, so a name cannot forge log lines.
        std::string shown;
        for (const char c : name->get<std::string>()) {
            if (shown.size() == kMaximumNameBytes) break;
            // The cast keeps UTF-8 bytes intact: where char is signed, bytes from 0x80 up are
            // negative and would compare below 0x20.
            shown.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? ' ' : c);
        }
        entries.push_back({0, userId, std::move(shown), *score});
    }
    // Ties are broken by user id, so equal scores keep the same order on every load.
    std::sort(entries.begin(), entries.end(), [](const LeaderboardEntry& a, const LeaderboardEntry& b) {
        return a.score != b.score ? a.score > b.score : a.userId < b.userId;
    });
    // Ranks are plain positions in the sorted list: scores 900, 700 and 700 get ranks 1, 2 and 3.
    // They can only be set after the sort, which is why entries start with 0.
    for (std::size_t i = 0; i < entries.size(); ++i) entries[i].rank = static_cast<int>(i) + 1;
    return entries;
}

std::optional<std::int64_t> ParseLeaderboardScore(std::string_view body) {
    const nlohmann::json entry = nlohmann::json::parse(body, nullptr, false);
    if (!entry.is_object()) return std::nullopt;
    return ReadScore(entry);
}

CloudLeaderboard::CloudLeaderboard(HttpClient& http, std::string databaseRoot,
                                   std::filesystem::path dataFolder, LeaderboardCloudAccount account,
                                   PostToMainThread postToMainThread)
    : http(http),
      databaseRoot(std::move(databaseRoot)),
      dataFolder(std::move(dataFolder)),
      account(std::move(account)),
      postToMainThread(std::move(postToMainThread)) {}

// Posts the callback instead of calling it here, so a refusal travels by the main-thread queue as
// an HTTP result does. The arguments are taken by value because the closure outlives this call.
template <class Callback, class... Arguments>
void CloudLeaderboard::Answer(Callback callback, Arguments... arguments) const {
    if (!callback) return;
    postToMainThread([callback = std::move(callback), arguments...] { callback(arguments...); });
}

void CloudLeaderboard::Activate() {
    if (!isActivated) Log("Leaderboard: activated");
    isActivated = true;
}

void CloudLeaderboard::Authenticate(AuthenticateCallback onAuthenticated) {
    if (!isActivated) {
        LogError("Leaderboard: authenticate before the service is activated");
        Answer(std::move(onAuthenticated), false);
        return;
    }
    // Each call replaces the identity, so a failed repeat leaves the user unauthenticated.
    localUser = LeaderboardIdentity::LoadOrCreate(dataFolder);
    if (!localUser) LogError("Leaderboard: the local identity cannot be stored");
    Answer(std::move(onAuthenticated), localUser.has_value());
}

std::string CloudLeaderboard::WithAuth(std::string address, bool hasQuery) const {
    // The token is fetched for every address built, so the write that follows a read uses the
    // token current at that moment. Without a token the address stays unauthenticated.
    const std::string token = account.authToken ? account.authToken() : std::string();
    if (token.empty()) return address;
    return address + (hasQuery ? "&auth=" : "?auth=") + PercentEncode(token);
}

std::string CloudLeaderboard::EntryAddress(std::string_view boardId, std::string_view userId) const {
    // The root is joined directly and must end with "/". Encoding the user id keeps a slash inside
    // it from adding a path level.
    return WithAuth(
        databaseRoot + "leaderboards/" + PercentEncode(boardId) + "/" + PercentEncode(userId) + ".json",
        false);
}

void CloudLeaderboard::ReportScore(std::string_view boardId, std::int64_t score,
                                   ReportScoreCallback onReported) {
    // The database key is the cloud account's user id, not the local identity, so both must be
    // present before anything is sent.
    const std::string userId = account.userId ? account.userId() : std::string();
    if (!IsAuthenticated() || !IsValidBoardId(boardId) || userId.empty()) {
        LogError("Leaderboard: score not reported (" +
                 std::string(!IsAuthenticated() ? "not authenticated"
                             : userId.empty()   ? "no cloud user"
                                                : "bad board id") +
                 ")");
        Answer(std::move(onReported), false);
        return;
    }
    const std::weak_ptr<int> alive = lifetime;
    // The board id is copied because the view may not outlive the request. The user id is copied
    // as well, not moved, since EntryAddress reads it in the same call and argument order is
    // unspecified.
    http.Get(EntryAddress(boardId, userId), [this, alive, board = std::string(boardId), userId, score,
                                             onReported = std::move(onReported)](
                                                const HttpResponse& response) mutable {
        if (alive.expired()) return;
        WriteBetterScore(std::move(board), std::move(userId), score, response, std::move(onReported));
    });
}

void CloudLeaderboard::WriteBetterScore(std::string boardId, std::string userId, std::int64_t score,
                                        const HttpResponse& stored, ReportScoreCallback onReported) {
    // A failed read must stop here: the stored best is unknown, and writing anyway could replace a
    // higher score with a lower one.
    if (!stored.IsSuccess()) {
        LogError("Leaderboard: reading board " + boardId + " failed (" + std::to_string(stored.responseCode) +
                 ")");
        if (onReported) onReported(false);
        return;
    }
    const auto best = ParseLeaderboardScore(stored.body);
    // An equal or better stored score counts as success without a write: with 1200 stored,
    // reporting 1200 ends here and 1500 goes on. A missing or unreadable entry gives no best and
    // is written over.
    if (best && *best >= score) {
        if (onReported) onReported(true);
        return;
    }
    std::string name = account.playerName ? account.playerName() : std::string();
    // Dereferences localUser without a check, so it relies on ReportScore having refused
    // unauthenticated calls.
    if (name.empty()) name = localUser->userName.empty() ? "Player" : localUser->userName;
    const nlohmann::json entry = {{"name", name}, {"score", score}};
    const std::weak_ptr<int> alive = lifetime;
    http.Put(EntryAddress(boardId, userId),
             entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
             [alive, boardId, onReported = std::move(onReported)](const HttpResponse& response) {
                 if (alive.expired()) return;
                 if (!response.IsSuccess()) {
                     LogError("Leaderboard: writing board " + boardId + " failed (" +
                              std::to_string(response.responseCode) + ")");
                 }
                 if (onReported) onReported(response.IsSuccess());
             },
             {{"Content-Type", "application/json"}});
}

void CloudLeaderboard::LoadTopScores(std::string_view boardId, int count, TopScoresCallback onLoaded) {
    if (!IsValidBoardId(boardId) || count < 1) {
        // The id may have failed because of its length, so at most 64 bytes of it are logged.
        LogError("Leaderboard: cannot list board \"" + std::string(boardId.substr(0, 64)) + "\"");
        Answer(std::move(onLoaded), std::optional<LeaderboardEntries>());
        return;
    }
    count = std::min(count, kMaximumListed);
    // The database orders by ascending score, so the highest ones are the last. The field name
    // must be a JSON string, so its quotes are sent as %22.
    const std::string address = databaseRoot + "leaderboards/" + PercentEncode(boardId) +
                                ".json?orderBy=" + PercentEncode("\"score\"") +
                                "&limitToLast=" + std::to_string(count);
    const std::weak_ptr<int> alive = lifetime;
    // Passes true because the address already has a query, so the token is appended with "&".
    http.Get(WithAuth(address, true), [alive, count, board = std::string(boardId),
                                       onLoaded = std::move(onLoaded)](const HttpResponse& response) {
        if (alive.expired() || !onLoaded) return;
        if (!response.IsSuccess()) {
            LogError("Leaderboard: reading board " + board + " failed (" +
                     std::to_string(response.responseCode) + ")");
            onLoaded(std::nullopt);
            return;
        }
        auto entries = ParseLeaderboardNode(response.body);
        if (!entries) LogError("Leaderboard: board " + board + " is not a JSON object");
        // Trims after ranking, so if more entries arrive than were asked for, the lowest scores
        // are dropped.
        if (entries && entries->size() > static_cast<std::size_t>(count)) entries->resize(count);
        onLoaded(entries);
    });
}

void CloudLeaderboard::ShowLeaderboardUI(std::string_view boardId) {
    LoadTopScores(boardId, kShownOnScreen,
                  [board = std::string(boardId)](const std::optional<LeaderboardEntries>& entries) {
                      // LoadTopScores has already logged the failure.
                      if (!entries) return;
                      Log("Leaderboard " + board + ": " + std::to_string(entries->size()) + " scores");
                      for (const LeaderboardEntry& entry : *entries) {
                          Log("  " + std::to_string(entry.rank) + ". " + entry.name + " " +
                              std::to_string(entry.score));
                      }
                  });
}

}  // namespace sf
