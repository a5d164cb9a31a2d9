/*
 * Drives CloudDatabase over an in-process HTTP client whose answers are scripted by method and
 * path, and checks what callbacks receive, what requests look like and how the auth token lives
 * and dies. Answers wait in a main-thread queue, so a test scripts them, sends, calls Drain and
 * only then looks at results. The client's list of sent requests shows the final addresses,
 * headers and bodies in sending order. The token is stored in GameMaster::Prefs(), which several
 * CloudDatabase objects in one test share to stand for successive runs.
 */
#include <gtest/gtest.h>

#include "CloudTestSupport.h"
#include "cloud/CloudDatabase.h"
#include "base/Log.h"

namespace sf {
namespace {

const std::string kRoot = "http://cloud.test/";
// A callback that ran and got nothing.
const std::optional<CloudAnswer> kNothing{std::in_place, std::nullopt};

// Declaration order matters: http is built from database and queue, and cloud from http, so each
// must come after what it uses. Destruction runs the other way, taking cloud down first.
struct CloudDatabaseTest : ::testing::Test {
    test::MainThreadQueue queue;
    test::ScriptedDatabase database;
    InProcessHttpClient http{database.Handler(), queue.Poster()};
    test::TestHub hub;
    CloudDatabase cloud{http, kRoot, GameMaster::Prefs()};

    // Runs one read and returns what its callback got (the outer optional: whether it ran).
    std::optional<CloudAnswer> Read(const std::string& url) {
        std::optional<CloudAnswer> got;
        // The callback writes to a local by reference, so the queue has to be drained before Read
        // returns.
        cloud.GetHttpRequest(url, [&](const CloudAnswer& answer) { got = answer; });
        queue.Drain();
        return got;
    }
};

TEST_F(CloudDatabaseTest, ReadsHandTheBodyOrNothing) {
    database.Answer(HttpMethod::Get, "/LastUserId.json", 200, "41");
    database.Answer(HttpMethod::Get, "/users/9.json", 200, "null");
    database.Answer(HttpMethod::Get, "/BlackList/9.json", 401, "{\"error\":\"no\"}");

    EXPECT_EQ(Read(kRoot + "LastUserId.json"), CloudAnswer("41"));
    // An absent node is the text "null", not a failure.
    EXPECT_EQ(Read(kRoot + "users/9.json"), CloudAnswer("null"));
    // HTTP and network errors give nothing, and the callback still runs once.
    EXPECT_EQ(Read(kRoot + "BlackList/9.json"), kNothing);
    // The script still holds a 200 for this path, so the empty result below can only come from the
    // lost connection.
    http.SetReachable(false);
    EXPECT_EQ(Read(kRoot + "LastUserId.json"), kNothing);
}

TEST_F(CloudDatabaseTest, RequestFormsCarryTheirMethodsHeadersAndBodies) {
    database.Answer(HttpMethod::Post, "/fbrecovery/f.json", 200, "{\"name\":\"-N1\"}");
    LogCapture log;
    // The outer optional stays empty if the callback never runs, which keeps "not called" apart
    // from "called with nothing".
    std::optional<CloudAnswer> posted, put;
    cloud.PostHttpRequest(kRoot + "fbrecovery/f.json", "{ \"user_id\":\"1\"}",
                          [&](const CloudAnswer& answer) { posted = answer; });
    cloud.PutHttpRequest(kRoot + "users/1/fb_id.json", "\"f\"",
                         [&](const CloudAnswer& answer) { put = answer; });
    cloud.PutValue(kRoot + "users/1/last_login.json", "63900000000");
    cloud.DeleteNode(kRoot + "messages/1.json");
    cloud.UpdateNode(cloud.paths().UserUpdate("1"), CloudJson{{"level", 3}, {"name", "Al"}});
    queue.Drain();

    EXPECT_EQ(posted, CloudAnswer("{\"name\":\"-N1\"}"));
    EXPECT_EQ(put, kNothing);  // 404 from the script
    EXPECT_TRUE(log.Contains("PutHttpRequest ERROR: " + kRoot + "users/1/fb_id.json"));

    const auto sent = http.SentRequests();
    // Five calls give five requests, and the indices below follow the order of the calls above.
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0].method, HttpMethod::Post);
    EXPECT_EQ(FindHeader(sent[0].headers, "Content-Type"), "application/json");
    EXPECT_EQ(FindHeader(sent[0].headers, "Accept"), "application/json");
    EXPECT_EQ(sent[1].method, HttpMethod::Put);
    EXPECT_EQ(sent[1].body, "\"f\"");
    EXPECT_EQ(sent[2].body, "63900000000");
    EXPECT_EQ(sent[3].method, HttpMethod::Delete);
    // An update travels as a POST, with the real verb, PATCH, named in the query. Only the members
    // given are in the body.
    EXPECT_EQ(sent[4].method, HttpMethod::Post);
    EXPECT_EQ(sent[4].url, kRoot + "users/1.json?x-http-method-override=PATCH");
    EXPECT_EQ(sent[4].body, "{\"level\":3,\"name\":\"Al\"}");
    EXPECT_EQ(FindHeader(sent[4].headers, "Content-Type"), "application/json");
}

TEST_F(CloudDatabaseTest, TokenGoesOnDatabaseRequestsOnlyAndIsKept) {
    database.Answer(HttpMethod::Put, "/users/5.json", 200, "{}", {{"X-Cloud-Token", "s3cr+t/="}});
    LogCapture log;
    EXPECT_FALSE(cloud.HasAuthToken());
    // No token is held yet, so this request goes out bare, as sent[0] shows. The token arrives in
    // a response header, and the callback hands the whole response to ReceiveAuthToken.
    cloud.Send({HttpMethod::Put, cloud.paths().User("5"), {}, "{}", {}},
               [&](const HttpResponse& response) { cloud.ReceiveAuthToken(response); });
    queue.Drain();
    ASSERT_TRUE(cloud.HasAuthToken());

    Read(cloud.paths().FriendList("5"));
    Read("http://elsewhere.test/users/5.json");
    Read(kRoot + "LastUserId.json");
    const auto sent = http.SentRequests();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].url, kRoot + "users/5.json");
    // The token is percent-encoded: "+" becomes %2B, "/" %2F and "=" %3D. It is joined with "&"
    // here because the address already has a query; the plain address in sent[3] gets "?" instead.
    EXPECT_EQ(sent[1].url, cloud.paths().FriendList("5") + "&auth=s3cr%2Bt%2F%3D");
    // A host other than the root's must not receive the token, even though the path looks like a
    // database node.
    EXPECT_EQ(sent[2].url, "http://elsewhere.test/users/5.json");
    EXPECT_EQ(sent[3].url, kRoot + "LastUserId.json?auth=s3cr%2Bt%2F%3D");

    // Kept in the checked store for the next run, and never written to the log.
    CloudDatabase nextRun(http, kRoot, GameMaster::Prefs());
    EXPECT_TRUE(nextRun.HasAuthToken());
    // Searching for "s3cr" catches both the raw and the encoded token, since percent-encoding
    // leaves letters and digits unchanged.
    for (const std::string& line : log.Lines()) EXPECT_EQ(line.find("s3cr"), std::string::npos) << line;

    nextRun.ClearAuthToken();
    // A third object reads the store anew, which shows that clearing reached the stored value and
    // not just nextRun's own state.
    EXPECT_FALSE(CloudDatabase(http, kRoot, GameMaster::Prefs()).HasAuthToken());
}

TEST_F(CloudDatabaseTest, ATokenTheDatabaseRefusesIsDropped) {
    GameMaster::Prefs()->SetString(kCloudAuthToken.key, "stale");
    // The fixture's cloud was built before the token was stored, so the test needs an object
    // constructed afterwards to pick it up.
    CloudDatabase device(http, kRoot, GameMaster::Prefs());
    ASSERT_TRUE(device.HasAuthToken());
    database.Answer(HttpMethod::Get, "/LastUserId.json", 401, "{\"error\":\"unknown auth token\"}");
    // The null callback shows that dropping a refused token does not depend on the caller handling
    // the answer.
    device.GetHttpRequest(kRoot + "LastUserId.json", nullptr);
    queue.Drain();
    EXPECT_FALSE(device.HasAuthToken());
    EXPECT_EQ(GameMaster::Prefs()->GetString(kCloudAuthToken.key, "unset"), "");

    // A 401 to a request without a token (a rule wants one) leaves a later token alone.
    device.GetHttpRequest(kRoot + "LastUserId.json", nullptr);
    database.Answer(HttpMethod::Put, "/users/5.json", 200, "{}", {{"X-Cloud-Token", "fresh"}});
    device.Send({HttpMethod::Put, kRoot + "users/5.json", {}, "{}", {}},
                [&](const HttpResponse& response) { device.ReceiveAuthToken(response); });
    queue.Drain();
    EXPECT_TRUE(device.HasAuthToken());
    // Index 0 is the request sent with the stale token. Index 1 is the one sent after it was
    // dropped, and its address must carry no auth parameter.
    EXPECT_EQ(http.SentRequests()[1].url, kRoot + "LastUserId.json");
}

TEST_F(CloudDatabaseTest, ARefusalOfAnOlderTokenKeepsANewerOne) {
    GameMaster::Prefs()->SetString(kCloudAuthToken.key, "old");
    CloudDatabase device(http, kRoot, GameMaster::Prefs());
    database.Answer(HttpMethod::Put, "/users/5.json", 200, "{}", {{"X-Cloud-Token", "new"}});
    database.Answer(HttpMethod::Get, "/LastUserId.json", 401, "{}");
    // Both requests leave before Drain, so the GET still carries "old" when the PUT's answer
    // brings "new". The refusal must be matched against the token that was sent; dropping
    // whichever token is current would lose "new".
    device.Send({HttpMethod::Put, kRoot + "users/5.json", {}, "{}", {}},
                [&](const HttpResponse& response) { device.ReceiveAuthToken(response); });
    device.GetHttpRequest(kRoot + "LastUserId.json", nullptr);  // sent with "old", answered after "new" came
    queue.Drain();
    EXPECT_TRUE(device.HasAuthToken());
    EXPECT_EQ(GameMaster::Prefs()->GetString(kCloudAuthToken.key, ""), "new");
}

TEST_F(CloudDatabaseTest, AnswersAfterTheDatabaseIsGoneAreDropped) {
    database.Answer(HttpMethod::Get, "/LastUserId.json", 200, "1");
    bool isCalled = false;
    {
        // The object dies with its request still queued, so Drain delivers the answer to nobody.
        // isCalled is declared outside the block so that it outlives the object.
        CloudDatabase shortLived(http, kRoot, nullptr);
        shortLived.GetHttpRequest(kRoot + "LastUserId.json", [&](const CloudAnswer&) { isCalled = true; });
    }
    queue.Drain();
    EXPECT_FALSE(isCalled);
}

}  // namespace
}  // namespace sf
