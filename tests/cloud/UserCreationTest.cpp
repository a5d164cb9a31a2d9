/*
 * Runs the creation of a user record end to end: the shared id counter is read and raised, the
 * record is written, and only then are the id and name kept locally. One fixture answers the HTTP
 * calls from a script, so that a chosen step can be made to fail; the other talks to an in-process
 * cloud and reads the stored record back. In both, the callback's answer may be read only after
 * the queue has been drained. The last test checks the lower-casing of names for searching.
 */
#include <gtest/gtest.h>

#include "CloudTestSupport.h"
#include "InProcessCloud.h"
#include "cloud/UserCreation.h"
#include "cloud/UserProfileInfo.h"
#include "base/Log.h"

namespace sf {
namespace {

const std::string kRoot = "http://cloud.test/";

struct UserCreationTest : ::testing::Test {
    // Members are built in this order and destroyed in reverse: http takes the handler of database
    // and the poster of queue, cloud takes http, and creation takes cloud. Moving one above what
    // it uses would hand on an object that is not constructed yet.
    test::MainThreadQueue queue;
    test::ScriptedDatabase database;
    InProcessHttpClient http{database.Handler(), queue.Poster()};
    test::TestHub hub{"device-C"};
    CloudDatabase cloud{http, kRoot, GameMaster::Prefs()};
    UserCreation creation{cloud, "device-C", 11};

    // The callback must have fired by the time Drain returns. If it did not, the expectation fails
    // the test, and Failed is returned so that the empty optional is not read.
    UserCreationResult Create() {
        std::optional<UserCreationResult> result;
        creation.InitUserData([&](UserCreationResult answer) { result = answer; });
        queue.Drain();
        EXPECT_TRUE(result);
        return result.value_or(UserCreationResult::Failed);
    }
    // The path must come without a leading slash because kRoot ends in one, unlike the paths given
    // to database.Answer. The count runs over the whole test, not just the latest Create.
    std::size_t CountSent(HttpMethod method, const std::string& path) const {
        const auto sent = http.SentRequests();
        return std::count_if(sent.begin(), sent.end(), [&](const HttpRequest& request) {
            return request.method == method && request.url == kRoot + path;
        });
    }
};

TEST_F(UserCreationTest, ACounterTakenByAnotherDeviceIsReadAgainUntilAllocationGivesUp) {
    database.Answer(HttpMethod::Get, "/LastUserId.json", 200, "7");
    database.Answer(HttpMethod::Put, "/LastUserId.json", 409, "{\"error\":\"counter moved\"}");
    EXPECT_EQ(Create(), UserCreationResult::Failed);
    // A 409 sends the creation back to a fresh read of the counter, so reads and raises come in
    // pairs and both stop at the limit.
    EXPECT_EQ(CountSent(HttpMethod::Get, "LastUserId.json"),
              std::size_t{UserCreation::kMaxAllocationAttempts});
    EXPECT_EQ(CountSent(HttpMethod::Put, "LastUserId.json"),
              std::size_t{UserCreation::kMaxAllocationAttempts});
    EXPECT_EQ(GameMaster::UserId(), "");
}

TEST_F(UserCreationTest, OtherRefusalsAndUnreadableCountersFailAtOnce) {
    // The counter must be a plain non-negative number: null, a quoted number and -4 are refused.
    // The 503 row carries a usable 7, so it passes only if the status is checked too.
    const std::pair<int, std::string> counters[] = {{200, "null"}, {200, "\"12\""}, {200, "-4"}, {503, "7"}};
    for (const auto& [status, body] : counters) {
        database.Answer(HttpMethod::Get, "/LastUserId.json", status, body);
        EXPECT_EQ(Create(), UserCreationResult::Failed) << body;
    }
    EXPECT_EQ(CountSent(HttpMethod::Put, "LastUserId.json"), 0u);

    // A raise refused for another reason than a moved counter is not retried.
    database.Answer(HttpMethod::Get, "/LastUserId.json", 200, "7");
    database.Answer(HttpMethod::Put, "/LastUserId.json", 403, "{}");
    EXPECT_EQ(Create(), UserCreationResult::Failed);
    // The loop above sent no PUT, so this single one is the refused raise.
    EXPECT_EQ(CountSent(HttpMethod::Put, "LastUserId.json"), 1u);
}

TEST_F(UserCreationTest, ARefusedRecordWriteStoresNothingLocally) {
    database.Answer(HttpMethod::Get, "/LastUserId.json", 200, "7");
    database.Answer(HttpMethod::Put, "/LastUserId.json", 200, "8");
    // No answer for users/7xx.json: the write is refused (404 from the script).
    EXPECT_EQ(Create(), UserCreationResult::Failed);
    EXPECT_EQ(GameMaster::UserId(), "");
    // Getting the default back shows that the key was not written at all, not even with an empty
    // value.
    EXPECT_EQ(GameMaster::Prefs()->GetString(kUserId.key, "unset"), "unset");
}

struct NamedCreationTest : test::InProcessCloud {};

TEST_F(NamedCreationTest, TheLeaderboardNameAndIdGoIntoTheRecord) {
    GameMaster::Prefs()->SetString(kGcUserName.key, "Émilie K");
    GameMaster::Prefs()->SetString(kGcUserId.key, "G:555");
    std::optional<UserCreationResult> result;
    cloud.userCreation().InitUserData([&](UserCreationResult answer) { result = answer; });
    queue.Drain();
    ASSERT_EQ(result, UserCreationResult::Created);
    const CloudJson record = ReadNode("/users/" + GameMaster::UserId() + ".json");
    EXPECT_EQ(record["name"], "Émilie K");
    EXPECT_EQ(record["name_search"], "émilie k");
    EXPECT_EQ(record["gc_id"], "G:555");
    EXPECT_EQ(GameMaster::UserName(), "Émilie K");
    // With a leaderboard name present, nothing is stored under the random name's key.
    EXPECT_EQ(GameMaster::Prefs()->GetString(kUserNameRandom.key, "unset"), "unset");
}

TEST(NameSearchText, LowersTheLettersOfTheGamesLanguages) {
    // The rows include letters whose lower case lies in another Unicode block (Ÿ), a dotted
    // capital İ that becomes a plain i, scripts without case, and bytes that are not UTF-8, which
    // must pass through unchanged.
    const std::pair<std::string, std::string> names[] = {{"Player 1234", "player 1234"},
                                                         {"ÀÉÎÕÜ Ÿ", "àéîõü ÿ"},
                                                         {"ŁÓDŹ İ", "łódź i"},
                                                         {"ĐẠI Ơ Ư", "đại ơ ư"},
                                                         {"ΣΩ", "σω"},
                                                         {"ИВАН Ёж", "иван ёж"},
                                                         {"한국 中文 ไทย", "한국 中文 ไทย"},
                                                         {"bad\xff\xfe", "bad\xff\xfe"}};
    for (const auto& [name, expected] : names) EXPECT_EQ(NameSearchText(name), expected) << name;
}

}  // namespace
}  // namespace sf
