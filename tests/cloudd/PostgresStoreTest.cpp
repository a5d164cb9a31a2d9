// The PostgreSQL store: the same tree, rules, tokens and claims as the embedded
// store, kept across restarts and kill -9 of the server, and shared by several cloudd
// services on one database (writes followed, concurrent writes to one node refused
// for all but one, pushes relayed to streams another service holds).
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "CloudTestSupport.h"
#include "PostgresCluster.h"
#include "cloudd/core/PostgresStore.h"
#include "httplib.h"
#include "base/Log.h"

namespace sf::cloudd::test {
namespace {

using sf::test::PostgresCluster;
using sf::test::SharedPostgresCluster;

// Each service made by Open gets this same key, so the services of one test agree on it when
// pushes pass between them.
constexpr const char* kRelayKey = "relay-key-for-tests";

// Each test gets an empty database of its own on the shared cluster. Services made by Open use the
// same address and clock, so two of them in one test act like two servers on one store.
class PostgresStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        PostgresCluster& cluster = SharedPostgresCluster();
        // A machine without a usable PostgreSQL skips the test, while a running cluster that
        // cannot create a database fails it. The skip also returns from SetUp, so NewDatabase is
        // not called on a server that is not there.
        if (!cluster.IsAvailable()) GTEST_SKIP() << "no PostgreSQL server to test with: " << cluster.Problem();
        address = cluster.NewDatabase();
        ASSERT_FALSE(address.empty());
    }

    std::unique_ptr<CloudService> Open(AccessRules rules = DefaultRules()) {
        CloudSettings settings;
        settings.storeAddress = address;
        settings.rules = std::move(rules);
        settings.operatorToken = kOperatorToken;
        settings.relayKey = kRelayKey;
        // The clock is read through the fixture, so a service must not outlive it; the value is
        // atomic because services are called from several threads.
        settings.nowMilliseconds = [this] { return now.load(); };
        return CloudService::Open(std::move(settings));
    }

    // Reads as the operator, so the answer shows what the tree holds and not what the rules let a
    // user see.
    static CloudResponse Get(CloudService& service, const std::string& target) {
        return service.Handle(MakeAuthRequest("GET", target, kOperatorToken));
    }

    // Other services follow within a notification; waits for what they show (network, not game time).
    static bool Eventually(const std::function<bool()>& isTrue) {
        // The condition is checked every 5 ms and once more after the 10 seconds, so a change
        // during the last sleep still counts. It can run many times, so whatever it does must bear
        // repeating until it succeeds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (isTrue()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return isTrue();
    }

    std::string address;
    std::atomic<int64_t> now{1'700'000'000'000};
};

// A device creates its account on one service (claim and token included) and the data
// is there, with the same token, after a restart and on another service.
TEST_F(PostgresStoreTest, AccountsSurviveRestartsAndWorkOnEveryService) {
    std::string token;
    {
        // The inner scope destroys the first service before the second opens, so the second can
        // know the account only from the database.
        auto first = Open();
        ASSERT_NE(first, nullptr);
        // Counter value 41 covers ids 4100 to 4199, which makes 4107 a valid id for this claim.
        const std::string claim = ClaimIds(*first, 41);
        const CloudResponse created = first->Handle(
            MakeRequest("PUT", CreationTarget("4107", claim), R"({"name": "Ann", "uuid": "device-1"})"));
        ASSERT_EQ(created.status, 200) << created.body;
        token = created.headers.at(kTokenHeader);
        ASSERT_EQ(first->Handle(MakeAuthRequest("PUT", "/users/4107/level.json", token, "3")).status, 200);
        ASSERT_EQ(first->Handle(MakeAuthRequest("PATCH", "/users/4107.json", token, R"({"coins": 12})")).status,
                  200);
        // The level is written and then removed, so the read after the restart also proves that a
        // deletion was stored: level must be missing there while coins is present.
        ASSERT_EQ(first->Handle(MakeAuthRequest("DELETE", "/users/4107/level.json", token)).status, 200);
    }
    auto second = Open();
    ASSERT_NE(second, nullptr);
    const CloudResponse read = second->Handle(MakeAuthRequest("GET", "/users/4107.json", token));
    ASSERT_EQ(read.status, 200);
    EXPECT_EQ(Json::parse(read.body), Json::parse(R"({"name": "Ann", "uuid": "device-1", "coins": 12})"));
    // ClaimIds raised the counter from 41 to 42, and the raise must be kept too.
    EXPECT_EQ(Get(*second, "/LastUserId.json").body, "42");
    // Paths longer than a PostgreSQL key can hold are refused up front, not lost at commit.
    const std::string longKey(900, 'k');
    // With users/4107/ in front and two slashes between the keys, the path comes to 2713
    // characters.
    const CloudResponse deep = second->Handle(
        MakeAuthRequest("PUT", "/users/4107/" + longKey + "/" + longKey + "/" + longKey + ".json", token, "1"));
    EXPECT_EQ(deep.status, 400) << deep.body;
    // The refused path must leave the service able to write: a short path in the same record is
    // still accepted.
    EXPECT_EQ(second->Handle(MakeAuthRequest("PUT", "/users/4107/level.json", token, "4")).status, 200);
}

// A claim issued on one service creates the record on another, once.
TEST_F(PostgresStoreTest, ClaimsAndTokensAreSharedBetweenServices) {
    auto first = Open();
    auto second = Open();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const std::string claim = ClaimIds(*first, 70);
    CloudResponse created;
    // The second service learns of the claim through the database, so the first attempts may come
    // too early and are refused. The loop ends at the first 200, and created then holds the
    // response whose token is used below.
    ASSERT_TRUE(Eventually([&] {
        created = second->Handle(MakeRequest("PUT", CreationTarget("7001", claim), R"({"name": "Bo"})"));
        return created.status == 200;
    })) << created.body;
    const std::string token = created.headers.at(kTokenHeader);
    // Spent on the second service: the first refuses a second creation with it.
    ASSERT_TRUE(Eventually([&] { return Get(*first, "/users/7001/name.json").body == "\"Bo\""; }));
    // 7002 is in the same hundred as 7001 (7000 to 7099), so the refusal is due to the spent claim
    // and not to an id outside its range.
    EXPECT_EQ(first->Handle(MakeRequest("PUT", CreationTarget("7002", claim), R"({"name": "Cy"})")).status, 401);
    // The token minted on the second service is known to the first.
    EXPECT_EQ(first->Handle(MakeAuthRequest("PUT", "/users/7001/level.json", token, "2")).status, 200);
}

// Devices racing for user ids through two services: every counter value is handed out
// once, and both trees end as the database holds it.
TEST_F(PostgresStoreTest, ConcurrentRaisesOnTwoServicesNeverShareAValue) {
    auto first = Open();
    auto second = Open();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The counter must already hold a number in a new database, since get would throw on null; the
    // result is counted from there.
    const int64_t start = Json::parse(Get(*first, "/LastUserId.json").body).get<int64_t>();
    std::atomic<int> granted{0};
    // Each attempt reads the counter and tries to raise it by one. When the other service was
    // faster, the answer is 409 and the loop goes on with a fresh read, so only raises that were
    // granted are counted.
    const auto race = [&](CloudService& service) {
        for (int attempt = 0; attempt < 150; ++attempt) {
            const CloudResponse current = Get(service, "/LastUserId.json");
            const int64_t value = Json::parse(current.body).get<int64_t>();
            CloudRequest raise = MakeRequest("PUT", "/LastUserId.json", std::to_string(value + 1));
            // The 150 attempts each use a different sender, which keeps the limit on raises per
            // device out of this test.
            raise.remoteAddress = "198.51.100." + std::to_string(attempt % 200);
            const CloudResponse answer = service.Handle(raise);
            // An ASSERT inside a lambda leaves only the lambda, so the other thread still finishes
            // and is joined.
            ASSERT_TRUE(answer.status == 200 || answer.status == 409) << answer.status << answer.body;
            if (answer.status == 200) ++granted;
        }
    };
    std::thread other([&] { race(*second); });
    race(*first);
    other.join();
    // Each granted raise must have moved the counter by one. If two services had both been granted
    // 8 after 7, granted would have grown by 2 and the counter by 1, and the texts would differ.
    const std::string expected = std::to_string(start + granted.load());
    EXPECT_TRUE(Eventually([&] {
        return Get(*first, "/LastUserId.json").body == expected && Get(*second, "/LastUserId.json").body == expected;
    })) << "granted " << expected;
    // A newly opened service takes its tree from the database, so this compares with what was
    // stored and not with what the two services told each other.
    auto fresh = Open();
    EXPECT_EQ(Get(*fresh, "/LastUserId.json").body, expected);
}

// Overlapping writes through two services at once (a node, its parent, its children):
// whatever each was answered, both trees converge on what the database holds.
TEST_F(PostgresStoreTest, OverlappingWritesConvergeOnEveryService) {
    auto first = Open(OpenRules());
    auto second = Open(OpenRules());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The mix is fixed by i and seed, so only the timing between threads varies. Seed 0 starts
    // with a DELETE of /a.json, then PUTs 1 to /a/d.json; seed 1 starts by putting 0 at /a/b.json.
    // Numbers and objects replace each other at a node, so parents and children keep overwriting
    // one another.
    const auto write = [](CloudService& service, int seed) {
        static const char* kTargets[] = {"/a.json", "/a/b.json", "/a/b/c.json", "/a/d.json"};
        for (int i = 0; i < 200; ++i) {
            const std::string target = kTargets[(i * 7 + seed) % 4];
            const std::string body = (i + seed) % 3 == 0 ? R"({"x": )" + std::to_string(i) + "}" : std::to_string(i);
            const char* method = (i + seed) % 5 == 0 ? "DELETE" : "PUT";
            const CloudResponse answer = service.Handle(MakeRequest(method, target, body));
            ASSERT_TRUE(answer.status == 200 || answer.status == 409) << answer.status << answer.body;
        }
    };
    std::thread other([&] { write(*second, 1); });
    write(*first, 0);
    other.join();
    auto fresh = Open(OpenRules());
    // Both writers have been joined, so the stored text is final, and the services are given time
    // to catch up with it.
    const std::string stored = Get(*fresh, "/.json").body;
    EXPECT_TRUE(Eventually([&] { return Get(*first, "/.json").body == stored && Get(*second, "/.json").body == stored; }))
        << "database " << stored << "\nfirst " << Get(*first, "/.json").body << "\nsecond "
        << Get(*second, "/.json").body;
}

// A push sent through one service reaches the receiver's stream held by another.
TEST_F(PostgresStoreTest, PushesReachStreamsOnOtherServices) {
    auto first = Open();
    auto second = Open();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    std::string tokens[2];
    // The ids are 8000 and 8100, the first of the hundreds that counter values 80 and 81 cover, so
    // each claim fits its own record.
    for (int i = 0; i < 2; ++i) {
        const std::string id = std::to_string((80 + i) * 100);
        const CloudResponse created = first->Handle(
            MakeRequest("PUT", CreationTarget(id, ClaimIds(*first, 80 + i)), R"({"name": "P"})"));
        ASSERT_EQ(created.status, 200) << created.body;
        tokens[i] = created.headers.at(kTokenHeader);
    }
    ASSERT_EQ(first->Handle(MakeAuthRequest("PUT", "/friends/8000/8100.json", kOperatorToken, "true")).status, 200);
    // User 8100 registers on the first service, but the token returned is subscribed on the
    // second. The push is sent through the first, so it must cross between the services to be
    // counted.
    const CloudResponse registered = first->Handle(MakeAuthRequest("POST", "/push/register", tokens[1]));
    ASSERT_EQ(registered.status, 200) << registered.body;
    const std::string pushToken = Json::parse(registered.body)["push_token"].get<std::string>();
    std::atomic<int> received{0};
    // The callback may run on a thread of the service, hence the atomic counter. It counts only
    // events that carry a friend_id, as the payload below does.
    const uint64_t subscription =
        second->pushRelay().Subscribe(pushToken, [&](const std::string& event) {
            if (event.find("\"friend_id\"") != std::string::npos) ++received;
        });
    const std::string payload = R"({"to": "8100", "data": {"type": 1, "friend_id": "8000"}})";
    // The push is sent again on each try, as an early one may go out before the first service
    // knows of the stream. More than one may arrive, so the test asks for at least one.
    ASSERT_TRUE(Eventually([&] {
        const CloudResponse sent = first->Handle(MakeAuthRequest("POST", "/push/send", tokens[0], payload));
        return sent.status == 200 && received.load() > 0;
    }));
    // The callback refers to the local counter, so it must be removed before the counter goes out
    // of scope.
    second->pushRelay().Unsubscribe(subscription);
}

// A write sent while the database is down is written once it is back, and nothing
// written before is lost.
TEST_F(PostgresStoreTest, WritesWaitOutADatabaseRestart) {
    auto service = Open(OpenRules());
    ASSERT_NE(service, nullptr);
    ASSERT_EQ(service->Handle(MakeRequest("PUT", "/before.json", "1")).status, 200);
    std::mutex logMutex;
    std::vector<std::string> logged;
    // Lines can come from the writer's thread while this one runs, so the vector is used under the
    // mutex. The handle is declared after both and is therefore destroyed before them.
    const LogSinkHandle sink([&](LogLevel, std::string_view line) {
        std::lock_guard lock(logMutex);
        logged.emplace_back(line);
    });
    PostgresCluster& cluster = SharedPostgresCluster();
    ASSERT_TRUE(cluster.Stop());
    CloudResponse during;
    // The write waits until the database is back, and this thread is the one that starts it again,
    // so the write needs its own thread. The response is read only after the join.
    std::thread writer([&] { during = service->Handle(MakeRequest("PUT", "/during.json", "2")); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the write meets the server down
    ASSERT_TRUE(cluster.Start());
    writer.join();
    EXPECT_EQ(during.status, 200) << during.body;
    {
        std::lock_guard lock(logMutex);
        // This line shows that the write did meet the stopped server; without it, a write that
        // came late and found the server running would pass as well.
        EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const std::string& line) {
            return line.find("connecting again") != std::string::npos;
        }));
    }
    EXPECT_EQ(service->Handle(MakeRequest("PUT", "/after.json", "3")).status, 200);
    auto fresh = Open(OpenRules());
    ASSERT_NE(fresh, nullptr);
    // The fresh service reads the database itself, so values held only in the memory of the first
    // service would be missed here.
    EXPECT_EQ(Json::parse(Get(*fresh, "/.json").body), Json::parse(R"({"before": 1, "during": 2, "after": 3})"));
}

// The real server on PostgreSQL: every acknowledged write is there after kill -9.
TEST_F(PostgresStoreTest, AcknowledgedWritesSurviveKillNineOfTheServer) {
    TemporaryFolder folder("cloudd-pg-server");
    auto server = std::make_unique<CloudServerProcess>(CLOUDD_BINARY, folder.Path(), kOperatorToken,
                                                       std::vector<std::string>{"--store", address});
    ASSERT_TRUE(server->IsRunning());
    std::atomic<int> acknowledged{0};
    std::atomic<bool> isWriting{true};
    // One client writes 0, 1, 2 and so on, each waiting for its answer, and stops at the first
    // write that fails, which is how the kill reaches this loop.
    std::thread writer([&] {
        httplib::Client client("127.0.0.1", server->Port());
        for (int i = 0; isWriting && i < 100000; ++i) {
            const auto answer = client.Put("/writes/" + std::to_string(i) + ".json?auth=" + kOperatorToken,
                                           std::to_string(i), "application/json");
            if (!answer || answer->status != 200) break;
            // Raised only after a 200, so at 300 the keys 0 to 299 have been acknowledged. A write
            // cut off before its answer may be stored but is not counted.
            acknowledged = i + 1;
        }
    });
    ASSERT_TRUE(Eventually([&] { return acknowledged.load() >= 300; }));
    // SIGKILL cannot be caught, so the server has no chance to save anything on the way out.
    server->StopWith(SIGKILL);
    isWriting = false;
    writer.join();
    server = std::make_unique<CloudServerProcess>(CLOUDD_BINARY, folder.Path(), kOperatorToken,
                                                  std::vector<std::string>{"--store", address});
    ASSERT_TRUE(server->IsRunning());
    httplib::Client client("127.0.0.1", server->Port());
    const auto answer = client.Get(std::string("/writes.json?shallow=true&auth=") + kOperatorToken);
    ASSERT_TRUE(answer);
    const Json stored = Json::parse(answer->body);
    // Looks for each acknowledged key instead of comparing totals, because the last write may be
    // stored without having been answered. The shallow listing is enough for this, as it names
    // every child.
    for (int i = 0; i < acknowledged.load(); ++i) EXPECT_TRUE(stored.contains(std::to_string(i))) << i;
}

// Two servers on one store listen on one port together; a server on its own SQLite
// folder never shares its port.
TEST_F(PostgresStoreTest, ServersOnOneStoreShareAPort) {
    TemporaryFolder folder("cloudd-pg-server");
    std::filesystem::create_directories(folder.Path() / "first");
    std::filesystem::create_directories(folder.Path() / "second");
    std::filesystem::create_directories(folder.Path() / "embedded");
    CloudServerProcess first(CLOUDD_BINARY, folder.Path() / "first", kOperatorToken, {"--store", address});
    ASSERT_TRUE(first.IsRunning());
    // The first server picks a free port itself, and the other two are told to use that one.
    const std::string port = std::to_string(first.Port());
    CloudServerProcess second(CLOUDD_BINARY, folder.Path() / "second", kOperatorToken,
                              {"--store", address, "--port", port});
    ASSERT_TRUE(second.IsRunning());
    EXPECT_EQ(second.Port(), first.Port());
    // Started without --store, so it runs on its own folder; while the port is held by the other
    // two it must not stay up.
    CloudServerProcess embedded(CLOUDD_BINARY, folder.Path() / "embedded", kOperatorToken, {"--port", port});
    EXPECT_FALSE(embedded.IsRunning());
    // Whichever process takes each connection, a write through the port reads back everywhere.
    for (int i = 0; i < 8; ++i) {
        // A new client for each pass opens a new connection, which gives the system a fresh choice
        // between the two processes; one kept connection would stay with one of them.
        httplib::Client client("127.0.0.1", first.Port());
        const auto written = client.Put("/shared/" + std::to_string(i) + ".json?auth=" + kOperatorToken,
                                        std::to_string(i), "application/json");
        ASSERT_TRUE(written && written->status == 200);
    }
    EXPECT_TRUE(Eventually([&] {
        // Eight separate connections in a row must each see all eight entries, so a server that
        // lags behind makes the whole round start again.
        for (int i = 0; i < 8; ++i) {
            httplib::Client client("127.0.0.1", first.Port());
            const auto read = client.Get(std::string("/shared.json?auth=") + kOperatorToken);
            // The last argument turns off parse exceptions: a body that is not JSON gives a
            // discarded value, whose size is not 8, and the wait goes on.
            if (!read || Json::parse(read->body, nullptr, false).size() != 8) return false;
        }
        return true;
    }));
}

// Feed entries read back from the database are checked like any outside text.
TEST(ChangeFeedTest, DecodesWhatItEncodesAndRefusesTheRest) {
    StoredBatch batch;
    batch.changes.push_back({NodePath({"users", "12", "name"}), "Ann"});
    // A null value marks a removed node and must come back as null, not be left out of the entry.
    batch.changes.push_back({NodePath({"users", "13"}), nullptr});
    batch.tokens.push_back({"hash", "12"});
    batch.issuedClaims.push_back({"claim", "LastUserId", 5, 99});
    batch.spentClaims.push_back("spent");
    std::string error;
    const std::optional<FeedEntry> entry = DecodeFeedEntry(EncodeFeedEntry({&batch}), error);
    ASSERT_TRUE(entry) << error;
    ASSERT_EQ(entry->sets.size(), 2u);
    EXPECT_EQ(entry->sets[0].first.Text(), "users/12/name");
    EXPECT_EQ(entry->sets[0].second, "Ann");
    EXPECT_TRUE(entry->sets[1].second.is_null());
    EXPECT_EQ(entry->tokens[0].userId, "12");
    EXPECT_EQ(entry->issuedClaims[0].value, 5);
    EXPECT_EQ(entry->spentClaims[0], "spent");
    EXPECT_TRUE(Overlaps(*entry, batch));

    // The texts differ in what is wrong: the outer type, a list that is a number, a ".." segment,
    // a pair without its value, a number where a user id is text, text where a claim's value is a
    // number, an unknown member, an array as a value and a "$" in a key.
    for (const char* bad : {"", "[]", "{\"s\": 1}", "{\"s\": [[\"a/../b\", 1]]}", "{\"s\": [[\"a\"]]}",
                            "{\"t\": [[\"h\", 1]]}", "{\"c\": [[\"h\", \"c\", \"v\", 1]]}", "{\"x\": [1]}",
                            "{\"s\": [[\"a\", [1, 2]]]}", "{\"s\": [[\"a$b\", 1]]}"}) {
        EXPECT_FALSE(DecodeFeedEntry(bad, error)) << bad;
    }
}

TEST(ChangeFeedTest, OverlapIsAnyNodeOnTheOtherPathOrASharedClaim) {
    const auto batchAt = [](std::vector<std::string> segments) {
        StoredBatch batch;
        batch.changes.push_back({NodePath(std::move(segments)), 1});
        return batch;
    };
    // Two paths overlap when they are equal or one is above the other, in either order, and the
    // empty path is the root above all. Siblings do not overlap, and "ab" against "a" shows that
    // whole segments are compared, not leading characters.
    const struct {
        std::vector<std::string> first, second;
        bool isOverlapping;
    } cases[] = {
        {{"a", "b"}, {"a", "b"}, true},  {{"a"}, {"a", "b", "c"}, true}, {{"a", "b", "c"}, {"a"}, true},
        {{}, {"z"}, true},               {{"a", "b"}, {"a", "c"}, false}, {{"ab"}, {"a"}, false},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(Overlaps(batchAt(row.first), batchAt(row.second)), row.isOverlapping)
            << NodePath(row.first).Text() << " / " << NodePath(row.second).Text();
    }
    // The paths x and y have nothing in common, so only the shared claim "h" can make these two
    // batches overlap.
    StoredBatch spending = batchAt({"x"}), alsoSpending = batchAt({"y"});
    spending.spentClaims = {"h"};
    alsoSpending.spentClaims = {"h"};
    EXPECT_TRUE(Overlaps(spending, alsoSpending));
}

}  // namespace
}  // namespace sf::cloudd::test
