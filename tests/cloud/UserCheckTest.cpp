// The device's user check against scripted answers: what each kind of answer
// means for the start-up, and checks given up while on their way.
#include <gtest/gtest.h>

#include "CloudTestSupport.h"
#include "cloud/UserCheck.h"
#include "base/Log.h"

namespace sf {
namespace {

const std::string kRoot = "http://cloud.test/";

struct UserCheckTest : ::testing::Test {
    test::MainThreadQueue queue;
    test::ScriptedDatabase database;
    InProcessHttpClient http{database.Handler(), queue.Poster()};
    test::TestHub hub{"device-U"};
    CloudDatabase cloud{http, kRoot, GameMaster::Prefs()};
    UserCheck check{cloud};
};

TEST_F(UserCheckTest, AnAnswerThatIsNotJsonIsAFailedCheckNotAnEmptyOne) {
    // Valid JSON without a user record, such as null, an array or an id mapped to a number, means
    // that the device is unknown. Text that does not parse, cut-off JSON and a 500 with a valid
    // body are errors, since taking them for an empty result would make a known device look new.
    const struct {
        int status;
        std::string body;
        UserCheckResult expected;
    } cases[] = {
        {200, "", UserCheckResult::NotFound},
        {200, "null", UserCheckResult::NotFound},
        {200, " { } ", UserCheckResult::NotFound},
        {200, "[1,2]", UserCheckResult::NotFound},
        {200, R"({"4207":1})", UserCheckResult::NotFound},
        {200, R"({"4207":{"uuid":"device-U","level":3}})", UserCheckResult::Found},
        {200, "<html>Service Unavailable</html>", UserCheckResult::Error},
        {200, R"({"4207":{"uuid":)", UserCheckResult::Error},
        {203, "\xff\xfe", UserCheckResult::Error},
        {500, "{}", UserCheckResult::Error},
    };
    for (const auto& [status, body, expected] : cases) {
        database.Answer(HttpMethod::Get, "/users.json", status, body);
        // A fresh optional for each case keeps an earlier answer from hiding a callback that never
        // ran.
        std::optional<UserCheckResult> result;
        check.CheckUserExist("device-U", [&](UserCheckResult answer) { result = answer; });
        queue.Drain();
        ASSERT_TRUE(result) << body;
        EXPECT_EQ(*result, expected) << status << " " << body;
    }
    // The single Found case set these, and the four errors after it left them in place.
    EXPECT_EQ(GameMaster::UserId(), "4207");
    EXPECT_EQ(GameMaster::UserLevel(), 3);
}

TEST_F(UserCheckTest, ADroppedCheckRestoresNothingAndNeverAnswers) {
    // The answer carries a user, a level and a token, so anything restored by mistake would show
    // in the checks below.
    database.Answer(HttpMethod::Get, "/users.json", 200, R"({"4207":{"uuid":"device-U","level":9}})",
                    {{"X-Cloud-Token", "token-of-4207"}});
    LogCapture log;
    bool isAnswered = false;
    check.CheckUserExist("device-U", [&](UserCheckResult) { isAnswered = true; });
    // The answer is still waiting in the queue here; dropping after the drain would come too late.
    check.DropPendingChecks();
    queue.Drain();
    EXPECT_FALSE(isAnswered);
    EXPECT_TRUE(log.Contains("late answer was dropped"));
    EXPECT_EQ(GameMaster::UserId(), "");
    EXPECT_EQ(GameMaster::UserLevel(), 1);
    EXPECT_FALSE(cloud.HasAuthToken());

    // A check sent after the drop counts again.
    check.CheckUserExist("device-U", [&](UserCheckResult) { isAnswered = true; });
    queue.Drain();
    EXPECT_TRUE(isAnswered);
    EXPECT_EQ(GameMaster::UserId(), "4207");
}

}  // namespace
}  // namespace sf
