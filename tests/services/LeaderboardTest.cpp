/*
 * Runs a cloud leaderboard against a small in-memory database reached through an in-process HTTP
 * client, so both the stored nodes and the raw requests can be checked. Calls on a board answer
 * through callbacks posted to a queue, and the helpers drain that queue before they return. The
 * fixture's boards share one database but keep separate identity folders, which makes them
 * separate players of one server. The last two tests need no network: one feeds text straight to
 * the node parser, the other reads and damages the identity file on disk.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "MainThreadQueue.h"
#include "TemporaryFolder.h"
#include "base/Log.h"
#include "platform/http/InProcessHttpClient.h"
#include "platform/leaderboard/CloudLeaderboard.h"
#include "platform/leaderboard/LeaderboardIdentity.h"

namespace sf {
namespace {

// A database of whole nodes by path, enough for one board: GET of a board
// gathers its children, PUT replaces one entry.
class BoardDatabase {
public:
    // Requests are recorded before the status check, so a refused one still counts in requests
    // while nodes stays untouched. The query string is ignored here: ordering and limits asked for
    // in the URL have no effect on the answer, so the board under test has to rank and cut the
    // list itself.
    HttpServerResponse Handle(const HttpServerRequest& request) {
        requests.push_back(request);
        if (status != 200) return {status, {}, R"({"error":"down"})"};
        if (request.method == HttpMethod::Put) {
            nodes[request.path] = request.body;
            return {200, {}, request.body};
        }
        // An exact path wins over gathering children. A test can therefore store text under the
        // board's own path and hide the real entries below it.
        if (const auto found = nodes.find(request.path); found != nodes.end())
            return {200, {}, found->second};
        // A board: every stored child below it.
        const std::string prefix = request.path.substr(0, request.path.size() - 5) + "/";
        // Five is the length of ".json". For "/leaderboards/best_score.json" the prefix becomes
        // "/leaderboards/best_score/" with 25 characters, and the stored path ending in
        // "1001.json" has 34, so the key is the 34 - 25 - 5 = 4 characters "1001". The map yields
        // children in path order, not score order.
        std::string body;
        for (const auto& [path, value] : nodes) {
            if (!path.starts_with(prefix)) continue;
            const std::string key = path.substr(prefix.size(), path.size() - prefix.size() - 5);
            body += (body.empty() ? "{" : ",") + ("\"" + key + "\":") + value;
        }
        // Without children the answer is the JSON word null, both for an empty board and for a
        // player who has no entry yet.
        return {200, {}, body.empty() ? "null" : body + "}"};
    }

    std::map<std::string, std::string> nodes;
    std::vector<HttpServerRequest> requests;
    int status = 200;
};

class CloudLeaderboardTest : public ::testing::Test {
protected:
    // Builds a signed-in board. The folder name keeps identities apart: two boards given the same
    // folder would load the same local user.
    std::unique_ptr<CloudLeaderboard> MakeBoard(std::string userId, std::string name,
                                                const std::string& folderName) {
        auto board = std::make_unique<CloudLeaderboard>(
            http, "https://db.test/", folder.Path() / folderName,
            LeaderboardCloudAccount{[userId] { return userId; }, [] { return std::string("tok/en"); },
                                    [name] { return name; }},
            queue.Poster());
        // Activation has to come before authentication, which otherwise answers false.
        board->Activate();
        bool isSignedIn = false;
        board->Authenticate([&](bool isSuccess) { isSignedIn = isSuccess; });
        queue.Drain();
        EXPECT_TRUE(isSignedIn);
        return board;
    }
    // Drains before returning because the callback writes to a local. A callback that has not run
    // by then also reads as false.
    bool Report(Leaderboard& board, std::int64_t score, std::string_view boardId = "best_score") {
        std::optional<bool> result;
        board.ReportScore(boardId, score, [&](bool isSuccess) { result = isSuccess; });
        queue.Drain();
        return result.value_or(false);
    }
    std::optional<LeaderboardEntries> Top(Leaderboard& board, int count = 10,
                                          std::string_view boardId = "best_score") {
        std::optional<LeaderboardEntries> result;
        // Kept apart from the result because an empty optional is itself a valid answer, meaning
        // that the load failed.
        bool isAnswered = false;
        board.LoadTopScores(boardId, count, [&](const std::optional<LeaderboardEntries>& entries) {
            result = entries;
            isAnswered = true;
        });
        queue.Drain();
        EXPECT_TRUE(isAnswered);
        return result;
    }

    test::MainThreadQueue queue;
    test::TemporaryFolder folder{"squadfall-services"};
    BoardDatabase database;
    // Declared last since members are built in declaration order and its initializer already calls
    // queue.Poster(). The handler reads the database at request time, so tests may change status
    // or nodes between calls.
    InProcessHttpClient http{[this](const HttpServerRequest& request) { return database.Handle(request); },
                             queue.Poster()};
};

TEST_F(CloudLeaderboardTest, PlayersOfOneServerShareABoardThatKeepsEachBestScore) {
    const auto ann = MakeBoard("1001", "Ann \"A\"", "ann");
    const auto bob = MakeBoard("1002", "Bob", "bob");
    EXPECT_NE(ann->LocalUser().id, bob->LocalUser().id);

    EXPECT_TRUE(Report(*ann, 120));
    EXPECT_TRUE(Report(*bob, 300));
    // The stored 120 beats 90, so the report succeeds while the node checked next still holds 120.
    EXPECT_TRUE(Report(*ann, 90)) << "a lower score is accepted and not stored";
    EXPECT_EQ(database.nodes.at("/leaderboards/best_score/1001.json"), R"({"name":"Ann \"A\"","score":120})");

    // Request 0 is the read of the player's old entry and request 1 the write that followed.
    // Authentication sends nothing, or these indexes would shift.
    const HttpServerRequest& put = database.requests.at(1);
    EXPECT_EQ(put.method, HttpMethod::Put);
    // The slash in the token must be escaped to %2F in the query.
    EXPECT_EQ(put.rawQuery, "auth=tok%2Fen");

    const auto top = Top(*ann);
    ASSERT_TRUE(top);
    ASSERT_EQ(top->size(), 2u);
    // The database lists 1001 before 1002, so this order comes from sorting by score.
    EXPECT_EQ((*top)[0].name, "Bob");
    EXPECT_EQ((*top)[0].rank, 1);
    EXPECT_EQ((*top)[1].userId, "1001");
    EXPECT_EQ((*top)[1].score, 120);
    EXPECT_EQ(database.requests.back().rawQuery, "orderBy=%22score%22&limitToLast=10&auth=tok%2Fen");
    // The database still returns both entries here; the board trims them to the requested count.
    EXPECT_EQ(Top(*ann, 1)->size(), 1u);
    EXPECT_TRUE(Top(*ann, 10, "empty_board")->empty());

    LogCapture capture;
    ann->ShowLeaderboardUI("best_score");
    queue.Drain();
    EXPECT_TRUE(capture.Contains("1. Bob 300"));
    EXPECT_FALSE(capture.Contains("tok")) << "the token is never logged";
}

TEST_F(CloudLeaderboardTest, FailuresAnswerFalseOrNothingAndNeverWrite) {
    LogCapture capture;
    // This board has an empty account and is not activated.
    CloudLeaderboard inactive(http, "https://db.test/", folder.Path(), {}, queue.Poster());
    std::optional<bool> signedIn;
    inactive.Authenticate([&](bool isSuccess) { signedIn = isSuccess; });
    queue.Drain();
    EXPECT_EQ(signedIn, false) << "authentication needs activation";
    EXPECT_FALSE(Report(inactive, 5));

    const auto noUser = MakeBoard("", "Cid", "cid");
    EXPECT_FALSE(Report(*noUser, 5)) << "no cloud user yet";
    const auto ann = MakeBoard("1001", "Ann", "ann");
    EXPECT_FALSE(Report(*ann, 5, "../users")) << "board ids cannot climb the tree";
    EXPECT_FALSE(Top(*ann, 10, "a/b"));
    // Proves that the refusals above happened before any request was sent, not that the server
    // turned them down.
    EXPECT_TRUE(database.requests.empty());

    database.status = 500;
    EXPECT_FALSE(Report(*ann, 5));
    EXPECT_FALSE(Top(*ann));
    database.status = 200;
    database.nodes["/leaderboards/best_score/1001.json"] = "<html>";
    EXPECT_TRUE(Report(*ann, 5)) << "an unreadable entry is replaced";
    // Valid JSON but not an object, served in place of the entry that the report above has just
    // written.
    database.nodes["/leaderboards/best_score.json"] = "[1,2]";
    EXPECT_FALSE(Top(*ann));
    http.SetReachable(false);
    EXPECT_FALSE(Report(*ann, 6));
    EXPECT_FALSE(Top(*ann));
}

// Of the seven entries three survive: a and b with 7 points and n with -3. Dropped are a score
// given as text, a missing name, a bare number and a fractional score. The text null means an
// empty board, while empty, truncated or non-object text gives no result at all.
TEST(LeaderboardNode, ParsingSkipsBadEntriesAndCleansNames) {
    EXPECT_TRUE(ParseLeaderboardNode("null")->empty());
    EXPECT_FALSE(ParseLeaderboardNode(""));
    EXPECT_FALSE(ParseLeaderboardNode("\"x\""));
    EXPECT_FALSE(ParseLeaderboardNode("{\"a\":"));
    const auto entries = ParseLeaderboardNode(
        R"({"b":{"name":"Bee","score":7},"a":{"name":"Ay","score":7},"x":{"name":"X","score":"9"},)"
        R"("y":{"score":1},"z":5,"n":{"name":"Evil\nLine","score":-3},"f":{"name":"F","score":1.5}})");
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 3u);
    EXPECT_EQ((*entries)[0].userId, "a") << "ties rank by user id";
    EXPECT_EQ((*entries)[1].userId, "b");
    EXPECT_EQ((*entries)[2].name, "Evil Line");
    EXPECT_EQ((*entries)[2].rank, 3);
}

// The identifier must outlive a rename and change only when the file is unusable. The name loses
// its outer spaces and its tab and is cut to 32 characters, which ends it inside "world".
TEST(LeaderboardIdentity, IsStableNamedByThePlayerAndRebuiltWhenDamaged) {
    test::TemporaryFolder folder{"squadfall-services"};
    const auto first = LeaderboardIdentity::LoadOrCreate(folder.Path());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->id.size(), 32u);
    EXPECT_TRUE(first->userName.empty());
    EXPECT_TRUE(
        LeaderboardIdentity::SetUserName(folder.Path(), "  Sniper\tKing of the whole wide world forever  "));
    const auto named = LeaderboardIdentity::LoadOrCreate(folder.Path());
    EXPECT_EQ(named->id, first->id);
    EXPECT_EQ(named->userName, "SniperKing of the whole wide wor");

    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // next load. An id of five characters instead of 32 marks the file as damaged.
    std::ofstream(LeaderboardIdentity::FilePath(folder.Path())) << R"({"id":"short","name":"x"})";
    LogCapture capture;
    const auto rebuilt = LeaderboardIdentity::LoadOrCreate(folder.Path());
    ASSERT_TRUE(rebuilt);
    EXPECT_NE(rebuilt->id, first->id);
    EXPECT_TRUE(capture.Contains("is damaged"));
}

}  // namespace
}  // namespace sf
