// The client against the real cloudd binary on a loopback port, over libcurl.
#include <gtest/gtest.h>

#include <set>

#include "CloudServerProcess.h"
#include "InProcessCloud.h"
#include "TemporaryFolder.h"
#include "cloud/UserProfileInfo.h"
#include "platform/http/CurlHttpClient.h"

namespace sf {
namespace {

// Runs the client's real requests against a server process started afresh for each test. The
// helpers turn callbacks into return values by draining the queue until the answer is in. Operate
// uses the operator token to set up data and inspect the result, while Read, Create and
// CountChildren go through a client and so get what a player's device would. GameMaster's values
// are shared by the whole process, so a test that needs the user id takes it after a creation or
// sets it itself.
struct LoopbackCloudTest : ::testing::Test {
    void SetUp() override {
#ifndef CLOUDD_BINARY
        GTEST_SKIP() << "cloudd is not part of this build";
#else
        server = std::make_unique<test::CloudServerProcess>(CLOUDD_BINARY, folder.Path(), test::kOperatorToken);
        ASSERT_TRUE(server->IsRunning());
        // The root address comes from the running server, so the client can only be made after it.
        client = MakeClient("device-A", 3);
#endif
    }

    // Clients made here share the http client, queue and hub clock; the device id and seed alone
    // set them apart, which lets a test force equal draws.
    std::unique_ptr<CloudClient> MakeClient(const std::string& deviceId, std::uint32_t seed) {
        return std::make_unique<CloudClient>(
            http,
            CloudClientSettings{server->Root(), server->Root() + "getCurrTime", deviceId,
                                [this] { return hub.now; }, seed},
            queue.Poster(), nullptr);
    }

    // An operator's request (deployment tools); waits for its answer.
    HttpResponse Operate(HttpMethod method, const std::string& path, std::string body = "") {
        std::optional<HttpResponse> answer;
        // The token is appended as the query, so path must come without one.
        http.Send({method, server->Root() + path + "?auth=" + test::kOperatorToken, {}, std::move(body), {}},
                  [&](const HttpResponse& response) { answer = response; });
        EXPECT_TRUE(queue.DrainUntil([&] { return answer.has_value(); }));
        return answer.value_or(HttpResponse{});
    }

    // A read through the client's generic routine: whether it ran, and what it got.
    std::optional<CloudAnswer> Read(const std::string& url) {
        // An empty outer optional means that the callback never ran; an empty answer inside it
        // means that the read failed.
        std::optional<CloudAnswer> got;
        client->database().GetHttpRequest(url, [&](const CloudAnswer& answer) { got = answer; });
        EXPECT_TRUE(queue.DrainUntil([&] { return got.has_value(); }));
        return got;
    }
    std::size_t CountChildren(const std::string& url) {
        const std::optional<CloudAnswer> answer = Read(url);
        // A failed read, text that is not an object and an empty object all count as 0.
        if (!answer || !*answer) return 0;
        const std::optional<CloudJson> object = ParseCloudObject(**answer);
        return object ? object->size() : 0;
    }

    UserCreationResult Create(CloudClient& creator) {
        std::optional<UserCreationResult> result;
        creator.userCreation().InitUserData([&](UserCreationResult answer) { result = answer; });
        EXPECT_TRUE(queue.DrainUntil([&] { return result.has_value(); }));
        return result.value_or(UserCreationResult::Failed);
    }

    test::TemporaryFolder folder{"squadfall-cloud"};
    // The server goes last: the client's kept-alive connections close first, so it stops at once.
    std::unique_ptr<test::CloudServerProcess> server;
    test::MainThreadQueue queue;
    CurlHttpClient http{queue.Poster()};
    test::TestHub hub;
    std::unique_ptr<CloudClient> client;
};

TEST_F(LoopbackCloudTest, CatalogueQueriesAnswerAsTheGameExpects) {
    ASSERT_EQ(Create(*client), UserCreationResult::Created);
    const std::string me = GameMaster::UserId();
    const CloudPaths& paths = client->database().paths();

    // 24 other users, three of them named "Bob" in some case.
    CloudJson others = CloudJson::object();
    for (int id = 200; id < 224; ++id) {
        // Ids 201, 209 and 217 leave 1 when divided by 8, which makes the three Bobs; 201 is in
        // capitals, so the search has to go by name_search.
        const std::string name = id % 8 == 1 ? (id == 201 ? "BOB" : "Bob") : "Player " + std::to_string(id);
        others[std::to_string(id)] = {{"uuid", "other-" + std::to_string(id)},
                                      {"name", name},
                                      {"name_search", NameSearchText(name)},
                                      {"level", id - 199}};
    }
    // PATCH adds these users beside the record just created; a PUT would replace the whole node
    // and remove it.
    ASSERT_EQ(Operate(HttpMethod::Patch, "users.json", others.dump()).responseCode, 200);
    CloudJson friends = CloudJson::object(), requests = CloudJson::object(), messages = CloudJson::object(),
              recovery = CloudJson::object();
    // The lists are filled past what the client's queries return: 105 friends for 100, 35 requests
    // for 30, and 22 recovery entries for 20.
    for (int i = 0; i < 105; ++i) friends[std::to_string(300 + i)] = true;
    for (int i = 0; i < 35; ++i) requests[std::to_string(500 + i)] = true;
    for (int i = 1; i <= 25; ++i) {
        messages["-M" + std::to_string(100 + i)] = {{"friend_id", "200"}, {"time", i}, {"msg", "hi"}};
    }
    for (int i = 0; i < 22; ++i) recovery["-R" + std::to_string(100 + i)] = {{"user_id", me}};
    ASSERT_EQ(Operate(HttpMethod::Put, "friends/" + me + ".json", friends.dump()).responseCode, 200);
    ASSERT_EQ(Operate(HttpMethod::Put, "friend_requests/" + me + ".json", requests.dump()).responseCode, 200);
    ASSERT_EQ(Operate(HttpMethod::Put, "messages/" + me + ".json", messages.dump()).responseCode, 200);
    ASSERT_EQ(Operate(HttpMethod::Put, "fbrecovery/fb-9.json", recovery.dump()).responseCode, 200);

    // The user check finds this device's record only, in its pretty form.
    const std::optional<CloudAnswer> check = Read(paths.UserCheck("device-A"));
    ASSERT_TRUE(check && *check);
    const std::optional<CloudJson> found = ParseCloudObject(**check);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ(found->begin().key(), me);
    EXPECT_EQ(CountChildren(paths.UserCheck("other-205")), 1u);

    EXPECT_EQ(CountChildren(paths.UsersByName(NameSearchText("bOB"))), 3u);
    EXPECT_EQ(CountChildren(paths.UsersByName("nobody")), 0u);

    // The top list: the last 20 by key, so the newest ids.
    const std::optional<CloudAnswer> top = Read(paths.TopUsers());
    ASSERT_TRUE(top && *top);
    const std::optional<CloudJson> topUsers = ParseCloudObject(**top);
    ASSERT_TRUE(topUsers);
    EXPECT_EQ(topUsers->size(), 20u);
    // There are 25 users and 20 places, so the five lowest ids, 200 to 204, drop out and this
    // device's higher id stays.
    EXPECT_TRUE(topUsers->contains(me));
    EXPECT_FALSE(topUsers->contains("200"));

    EXPECT_EQ(CountChildren(paths.FriendList(me)), 100u);
    EXPECT_EQ(CountChildren(paths.FriendRequestList(me)), 30u);
    EXPECT_EQ(CountChildren(paths.UserRequestedList(me)), 0u);

    // Times 3 to 25 are 23 messages; the query keeps the last 20, so 6 to 25 remain. Cutting from
    // the other end would give 3 to 22.
    const std::optional<CloudAnswer> recent = Read(paths.MessagesSince(me, 3));
    ASSERT_TRUE(recent && *recent);
    const std::optional<CloudJson> recentMessages = ParseCloudObject(**recent);
    ASSERT_TRUE(recentMessages);
    std::set<std::int64_t> times;
    for (const auto& message : recentMessages->items())
        times.insert(ReadCloudInteger(message.value(), "time", 0));
    EXPECT_EQ(times.size(), 20u);
    EXPECT_EQ(*times.begin(), 6);
    EXPECT_EQ(*times.rbegin(), 25);

    std::optional<std::optional<CloudJson>> recoveryList;
    client->recoveryIndex().GetListUserIdByFbId("fb-9", [&](const auto& entries) { recoveryList = entries; });
    ASSERT_TRUE(queue.DrainUntil([&] { return recoveryList.has_value(); }));
    ASSERT_TRUE(*recoveryList);
    EXPECT_EQ((*recoveryList)->size(), 20u);

    // An absent node reads as the text "null"; the record of another user hides its device id.
    EXPECT_EQ(Read(paths.User("77")), std::optional<CloudAnswer>(CloudAnswer("null")));
    std::optional<std::optional<CloudJson>> other;
    client->userRecords().GetUserInfoFromDB("209",
                                            [&](const auto& record, const std::string&) { other = record; });
    ASSERT_TRUE(queue.DrainUntil([&] { return other.has_value(); }));
    ASSERT_TRUE(*other);
    EXPECT_EQ((**other)["name"], "Bob");
    EXPECT_FALSE((**other).contains("uuid"));
}

TEST_F(LoopbackCloudTest, ConcurrentCreationsNeverShareAnId) {
    // Every device draws the same "random" suffix, so only the counter keeps their ids apart.
    constexpr int kDevices = 12;
    std::vector<std::unique_ptr<CloudClient>> devices;
    for (int i = 0; i < kDevices; ++i) devices.push_back(MakeClient("device-" + std::to_string(i), 1));
    // Sized once up front, since the callbacks write to their slots by index while creations are
    // under way.
    std::vector<std::optional<UserCreationResult>> results(kDevices);
    // All creations are started before the queue is drained, so their requests can overlap at the
    // server.
    for (int i = 0; i < kDevices; ++i) {
        devices[i]->userCreation().InitUserData(
            [&results, i](UserCreationResult result) { results[i] = result; });
    }
    ASSERT_TRUE(queue.DrainUntil([&] {
        return std::all_of(results.begin(), results.end(),
                           [](const auto& result) { return result.has_value(); });
    }));
    for (int i = 0; i < kDevices; ++i) EXPECT_EQ(results[i], UserCreationResult::Created) << i;

    const HttpResponse users = Operate(HttpMethod::Get, "users.json");
    const CloudJson records = CloudJson::parse(users.body);
    // Two devices with one id would share a record and make the count fall short of 12; the
    // distinct uuids below show that no device appears twice.
    ASSERT_EQ(records.size(), static_cast<std::size_t>(kDevices));
    std::set<std::string> uuids;
    for (const auto& record : records.items()) uuids.insert(record.value()["uuid"].get<std::string>());
    EXPECT_EQ(uuids.size(), static_cast<std::size_t>(kDevices));
    // One step per device from 1000 gives 1012; a lost or an extra step would show here.
    EXPECT_EQ(Operate(HttpMethod::Get, "LastUserId.json").body, std::to_string(1000 + kDevices));
}

TEST_F(LoopbackCloudTest, ATokenFromAnEarlierDatabaseDoesNotLockTheDeviceOut) {
    // Stored before the client is made, so it starts with a token that this database never issued.
    GameMaster::Prefs()->SetString(kCloudAuthToken.key, "token-of-a-reset-database");
    const std::unique_ptr<CloudClient> device = MakeClient("device-S", 4);
    const auto check = [&] {
        std::optional<UserCheckResult> result;
        device->userCheck().CheckUserExist("device-S", [&](UserCheckResult answer) { result = answer; });
        EXPECT_TRUE(queue.DrainUntil([&] { return result.has_value(); }));
        return result;
    };
    EXPECT_EQ(check(), UserCheckResult::Error);  // the start-up's error panel; Retry asks again
    // The same call now gets a true answer, so the first failure did not leave the client stuck
    // with the refused token.
    EXPECT_EQ(check(), UserCheckResult::NotFound);
    EXPECT_EQ(Create(*device), UserCreationResult::Created);
    EXPECT_TRUE(device->database().HasAuthToken());
}

TEST_F(LoopbackCloudTest, ServerClockTakesTheServersTimeOnTheGamesScale) {
    client->serverClock().UpdateCurrServerTime();
    // The update is called without a callback and GameMaster keeps the time statically, so the
    // test watches the value.
    ASSERT_TRUE(queue.DrainUntil([] { return GameMaster::CurrServerTime() > 0; }));
    // Both clocks count seconds from year one; they differ by the time zone at most.
    EXPECT_LT(std::llabs(GameMaster::CurrServerTime() - CurrentLocalTimeValue()), 2 * 86400);
    // The difference is taken from the hub's clock and install time, not from the server time
    // received above.
    EXPECT_EQ(GameMaster::DeltaTimeWithServer(), hub.now - GameMaster::FirstTimeInstallApp());
}

TEST_F(LoopbackCloudTest, FailedReadsHandNothingToTheirCallbacks) {
    // Nothing has connected yet, so the server stops at once.
    server->Stop();
    const std::string me = "100042";
    GameMaster::SetUserId(me);
    // Set to 1 so that the clearing by the block check can be seen.
    GameMaster::SetUserIsBlocked(1);

    const std::optional<CloudAnswer> read = Read(client->database().paths().User(me));
    ASSERT_TRUE(read);
    // The callback ran, but with nothing in it: a stopped server is reported and not left
    // unanswered.
    EXPECT_FALSE(*read);

    std::optional<UserCheckResult> check;
    client->userCheck().CheckUserExist("device-A", [&](UserCheckResult result) { check = result; });
    bool isRecordAnswered = false;
    client->userRecords().GetUserInfoFromDB(me, [&](const auto& record, const std::string&) {
        EXPECT_FALSE(record);
        isRecordAnswered = true;
    });
    // Takes no callback, so its end is seen only by the flag, which is why the next wait does not
    // cover it.
    client->userRecords().CheckBlockUser();
    ASSERT_TRUE(queue.DrainUntil([&] { return check.has_value() && isRecordAnswered; }));
    EXPECT_EQ(check, UserCheckResult::Error);
    // The block check's answer (a failure) clears the flag.
    ASSERT_TRUE(queue.DrainUntil([] { return GameMaster::UserIsBlocked() == 0; }));
}

}  // namespace
}  // namespace sf
