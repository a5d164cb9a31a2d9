// The real cloudd binary on a loopback port: HTTP forms, concurrent id
// allocation, durability across kill -9, and a clean stop on SIGTERM.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>

#include <set>
#include <thread>

#include "CloudTestSupport.h"

namespace sf::cloudd::test {
namespace {

// Starts the server binary on a new folder for each test and talks to it through a real HTTP
// client. Users are created in two steps: Claim raises the id counter and returns the claim from
// the answer's header, then a PUT with that claim creates the record and brings back the token for
// later requests. The tests cover the request forms, many threads raising the counter at once, and
// stopping the process by signal. The folder outlives the server object, which lets a test start a
// second server on the same data.
class ServerProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        server = StartServer(directory.Path());
        ASSERT_TRUE(server->IsRunning());
    }
    httplib::Client Connect() const {
        // Built from the current server's port, so a client made before a restart must not be used
        // after it.
        httplib::Client client("127.0.0.1", server->Port());
        client.set_keep_alive(true);
        client.set_tcp_nodelay(true);
        return client;
    }
    static std::string Auth(const std::string& token) { return "?auth=" + token; }
    // Raises the id counter as a new device does; the claim answered for the next ids.
    static std::string Claim(httplib::Client& client) {
        const auto read = client.Get("/LastUserId.json");
        // Any failure gives an empty claim, and so does a raise that another device got in before,
        // since the PUT is then no longer counter + 1. The tests that use this raise from one
        // client only.
        if (!read || read->status != 200) return "";
        const auto raised =
            client.Put("/LastUserId.json", std::to_string(std::stoll(read->body) + 1), "application/json");
        return raised && raised->status == 200 ? raised->get_header_value(kClaimHeader) : "";
    }

    TemporaryFolder directory{"cloudd-test"};
    std::unique_ptr<CloudServerProcess> server;
};

TEST_F(ServerProcessTest, ServesTheRequestFormsOfTheGame) {
    httplib::Client client = Connect();
    const auto created =
        client.Put("/users/100042.json?claim=" + Claim(client),
                   R"({"uuid": "dev-42", "name": "Ann", "name_search": "ann"})", "application/json");
    ASSERT_TRUE(created);
    EXPECT_EQ(created->status, 200);
    const std::string token = created->get_header_value(kTokenHeader);
    ASSERT_FALSE(token.empty());
    const httplib::Headers json = {{"Accept", "application/json"}};
    // The override travels in the query, so a plain POST is handled as a PATCH: level is added
    // while uuid and name stay, which the lookup by uuid below relies on.
    const auto patched = client.Post("/users/100042.json" + Auth(token) + "&x-http-method-override=PATCH",
                                     json, R"({"level": 3})", "application/json");
    ASSERT_TRUE(patched);
    EXPECT_EQ(patched->status, 200);
    // The header form of the override works too.
    const auto viaHeader =
        client.Post("/users/100042.json" + Auth(token), {{"X-HTTP-Method-Override", "PATCH"}},
                    R"({"coin": 7})", "application/json");
    ASSERT_TRUE(viaHeader);
    EXPECT_EQ(viaHeader->status, 200);
    const auto lookup =
        client.Get("/users.json?orderBy=%22uuid%22&equalTo=%22dev-42%22&limitToFirst=1&print=pretty");
    ASSERT_TRUE(lookup);
    const Json found = Json::parse(lookup->body);
    EXPECT_EQ(found.at("100042").at("level"), 3);
    EXPECT_EQ(found.at("100042").at("coin"), 7);
    // The lookup was sent without a token, yet its answer must bring one in the header.
    EXPECT_FALSE(lookup->get_header_value(kTokenHeader).empty());
    const auto time = client.Get("/getCurrTime");
    ASSERT_TRUE(time);
    EXPECT_GT(std::stoll(time->body), 62135596800LL);
    // Errors answer JSON, also those the HTTP layer finds itself.
    const auto huge = client.Put("/users/100042/name.json" + Auth(token),
                                 std::string(kMaxBodyBytes + 10, ' '), "application/json");
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->status, 413);
    // With exceptions turned off, a body that is not JSON parses to a discarded value, for which
    // contains is false; the check then fails instead of throwing.
    EXPECT_TRUE(Json::parse(huge->body, nullptr, false).contains("error"));
    const auto bad = client.Put("/users/100042/name.json" + Auth(token), "{oops", "application/json");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);
    // A big node goes in as any content type and comes back whole, in chunks.
    Json big = Json::object();
    // The names alone come to 4000 times 40, or 160,000 characters, far more than the other bodies
    // stored here.
    for (int i = 0; i < 4000; ++i) big[std::to_string(i)] = {{"name", std::string(40, 'x')}, {"n", i}};
    const auto stored = client.Put("/users/100042/list_item.json" + Auth(token), DumpJson(big),
                                   "application/x-www-form-urlencoded");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->status, 200);
    const auto readBack = client.Get("/users/100042/list_item.json" + Auth(token));
    ASSERT_TRUE(readBack);
    // Compared as text, so the key order and the form of the numbers must come back the same too.
    EXPECT_EQ(readBack->body, DumpJson(big));
    const auto absent = client.Get("/users/999/name.json" + Auth(token));
    ASSERT_TRUE(absent);
    EXPECT_EQ(absent->body, "null");
}

// Many devices allocating at once: every PUT of counter + 1 that is answered 200
// owns a distinct counter value, so no user id is handed out twice.
TEST_F(ServerProcessTest, ConcurrentAllocationNeverSharesACounterValue) {
    // 12 devices with 5 values each make 60 raises, so the counter must end at 1060.
    constexpr int kDevices = 12, kUsersEach = 5;
    std::vector<std::vector<int64_t>> owned(kDevices);
    std::vector<std::thread> devices;
    for (int device = 0; device < kDevices; ++device) {
        devices.emplace_back([this, device, &owned] {
            httplib::Client client = Connect();
            // Reading and writing are two requests, so another device can get in between; the 409
            // that follows just means read again. Any other failure ends the thread, and its short
            // list fails the size check below. Each thread fills only its own list, and the outer
            // vector is sized beforehand, so no lock is needed.
            while (owned[device].size() < kUsersEach) {
                const auto read = client.Get("/LastUserId.json");
                if (!read || read->status != 200) return;
                const int64_t value = std::stoll(read->body);
                const auto write =
                    client.Put("/LastUserId.json", std::to_string(value + 1), "application/json");
                if (!write) return;
                if (write->status == 200)
                    owned[device].push_back(value);
                else if (write->status != 409)
                    return;
            }
        });
    }
    for (std::thread& device : devices) device.join();
    std::set<int64_t> values;
    size_t total = 0;
    for (const std::vector<int64_t>& list : owned) {
        EXPECT_EQ(list.size(), static_cast<size_t>(kUsersEach));
        total += list.size();
        values.insert(list.begin(), list.end());
    }
    // The set drops duplicates, so the sizes agree only if no value was owned twice.
    EXPECT_EQ(values.size(), total);
    httplib::Client client = Connect();
    // The counter moved exactly once per owned value: no raise was lost and none was counted
    // without an owner.
    EXPECT_EQ(client.Get("/LastUserId.json")->body, std::to_string(1000 + total));
}

TEST_F(ServerProcessTest, AcknowledgedWritesSurviveKillNine) {
    // Declared outside the block because it is used again after the restart, where it must still
    // be accepted.
    std::string token;
    {
        httplib::Client client = Connect();
        const auto created = client.Put("/users/100007.json?claim=" + Claim(client),
                                        R"({"uuid": "dev-7", "name": "Kim"})", "application/json");
        ASSERT_TRUE(created);
        token = created->get_header_value(kTokenHeader);
        for (int i = 0; i < 50; ++i) {
            const auto posted = client.Post("/messages/100007.json" + Auth(token),
                                            R"({"friend_id": 100007, "time": )" + std::to_string(i) + "}",
                                            "application/json");
            ASSERT_TRUE(posted);
            ASSERT_EQ(posted->status, 200);
        }
        const auto patched = client.Post("/users/100007.json" + Auth(token) + "&x-http-method-override=PATCH",
                                         R"({"coin": 321})", "application/json");
        ASSERT_TRUE(patched);
        ASSERT_EQ(patched->status, 200);
    }
    // SIGKILL cannot be caught, so no shutdown code gets to save anything: what is found
    // afterwards was written while the server ran. This ends the process, not the machine.
    const int status = server->StopWith(SIGKILL);
    EXPECT_TRUE(WIFSIGNALED(status));
    // Same folder, new process. StopWith has already returned the old one's exit status, so the
    // two do not run on the data together.
    server = StartServer(directory.Path());
    ASSERT_TRUE(server->IsRunning());
    httplib::Client client = Connect();
    const auto record = client.Get("/users/100007.json" + Auth(token));
    ASSERT_TRUE(record);
    ASSERT_EQ(record->status, 200);  // the token survived too
    EXPECT_EQ(Json::parse(record->body).at("coin"), 321);
    // The times run from 0 to 49 and startAt includes its bound, so all 50 messages must come
    // back.
    const auto messages = client.Get("/messages/100007.json" + Auth(token) + "&orderBy=%22time%22&startAt=0");
    ASSERT_TRUE(messages);
    EXPECT_EQ(Json::parse(messages->body).size(), 50u);
}

// The client goes out of scope first, so its kept-alive connection is closed before the signal.
// WIFEXITED then demands a normal exit: a process that left SIGTERM to its default action would
// count as killed by a signal and fail here.
TEST_F(ServerProcessTest, StopsCleanlyOnSigterm) {
    {
        httplib::Client client = Connect();
        ASSERT_TRUE(client.Put("/users/100008.json?claim=" + Claim(client), R"({"uuid": "dev-8"})",
                               "application/json"));
    }
    const int status = server->StopWith(SIGTERM);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace sf::cloudd::test
