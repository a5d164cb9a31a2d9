/*
 * Checks the path of a social profile from the login service to the hub's fields, the user's cloud
 * record and the recovery index. A scripted login service answers inside the call, while the cloud
 * side answers only when the queue is drained. A user must be created before the profile is
 * fetched, since the profile is written into that user's record. The last test sends the hub's own
 * user operations with and without a registered cloud client.
 */
#include <gtest/gtest.h>

#include "InProcessCloud.h"
#include "cloud/SocialProfile.h"
#include "base/Log.h"
#include "platform/engine/Services.h"

namespace sf {
namespace {

// A social-login service whose state and graph answer the test sets.
class ScriptedSocialLogin : public SocialLogin {
public:
    bool IsInitialized() const override { return isInitialized; }
    // The state is set before the callback runs, so the callback already sees the outcome. A
    // failed start leaves the service uninitialised, which lets the next attempt call this again.
    void Init(std::function<void(bool)> onInitialized) override {
        ++initCount;
        isInitialized = initWorks;
        onInitialized(initWorks);
    }
    void ActivateApp() override { ++activationCount; }
    bool IsLoggedIn() const override { return isLoggedIn; }
    void GraphRequest(const std::string& query,
                      std::function<void(const SocialGraphAnswer&)> onAnswer) override {
        queries.push_back(query);
        onAnswer(answer);
    }

    bool isInitialized = false, initWorks = true, isLoggedIn = false;
    int initCount = 0, activationCount = 0;
    std::vector<std::string> queries;
    SocialGraphAnswer answer;
};

struct SocialProfileTest : test::InProcessCloud {
    ScriptedSocialLogin social;
    SocialProfile profile{social, cloud.userRecords(), cloud.recoveryIndex()};
};

TEST_F(SocialProfileTest, InitialisesOnceAndReportsActivations) {
    social.initWorks = false;
    LogCapture log;
    profile.InitFB();
    EXPECT_EQ(social.activationCount, 0);
    EXPECT_TRUE(log.Contains("InitFB: the social-login service failed to initialise"));
    social.initWorks = true;
    profile.InitFB();
    profile.InitFB();
    // The first call fails without an activation, the second initialises and activates, and the
    // third finds the service ready and only activates: two initialisations, two activations.
    EXPECT_EQ(social.initCount, 2);
    EXPECT_EQ(social.activationCount, 2);
}

TEST_F(SocialProfileTest, SignedInProfileIsKeptWrittenAndIndexed) {
    std::optional<UserCreationResult> created;
    cloud.userCreation().InitUserData([&](UserCreationResult result) { created = result; });
    queue.Drain();
    ASSERT_EQ(created, UserCreationResult::Created);
    const std::string me = GameMaster::UserId();

    profile.GetUserInfoFromFB();  // not signed in: nothing asked
    EXPECT_TRUE(social.queries.empty());

    social.isLoggedIn = true;
    social.answer.result = CloudJson::parse(
        R"({"id":"fb-31","name":"Ann Lee","picture":{"data":{"url":"https://pic.test/a.jpg"}}})");
    profile.GetUserInfoFromFB();
    queue.Drain();
    ASSERT_EQ(social.queries, std::vector<std::string>{kSocialProfileQuery});
    EXPECT_EQ(GameMaster::FbId(), "fb-31");
    EXPECT_EQ(GameMaster::FbName(), "Ann Lee");
    EXPECT_EQ(GameMaster::FbAvatar(), "https://pic.test/a.jpg");
    const CloudJson record = ReadNode("/users/" + me + ".json");
    EXPECT_EQ(record["fb_id"], "fb-31");
    EXPECT_EQ(record["avatar"], "https://pic.test/a.jpg");
    // The scripted answer has no link, and the record then holds an empty string.
    EXPECT_EQ(record["fb_link"], "");
    EXPECT_EQ(ReadNode("/fbrecovery/fb-31.json").size(), 1u);
    EXPECT_EQ(GameMaster::Prefs()->GetInt(kIsUploadFbId.key, 0), 1);

    // An answer with an error changes nothing.
    social.answer = {"session expired", CloudJson::object()};
    profile.GetUserInfoFromFB();
    queue.Drain();
    EXPECT_EQ(GameMaster::FbId(), "fb-31");
    // The index appends on each store, so a size still at 1 shows that the failed answer stored
    // nothing.
    EXPECT_EQ(ReadNode("/fbrecovery/fb-31.json").size(), 1u);
}

TEST_F(SocialProfileTest, HubOperationsForwardToTheRegisteredClient) {
    {
        // Without a client: logged, and callbacks get nothing or an error.
        LogCapture log;
        // Nothing is drained in this block: without a client the callbacks must run before the
        // calls return, or the caller would wait forever.
        std::optional<UserCheckResult> check;
        bool isRecordAnswered = false;
        GameMaster::CheckUserExist("device-A", [&](UserCheckResult result) { check = result; });
        GameMaster::GetUserInfoFromDB("1", [&](const auto& record, const std::string&) {
            EXPECT_FALSE(record);
            isRecordAnswered = true;
        });
        EXPECT_EQ(check, UserCheckResult::Error);
        EXPECT_TRUE(isRecordAnswered);
        EXPECT_TRUE(log.Contains("GameMaster::CheckUserExist: no cloud client; nothing sent"));
    }
    // From here the same hub calls reach the in-process cloud, and their answers need a drain.
    ScopedService<CloudClient> registered(&cloud);
    std::optional<UserCreationResult> created;
    GameMaster::InitUserData([&](UserCreationResult result) { created = result; });
    queue.Drain();
    ASSERT_EQ(created, UserCreationResult::Created);
    GameMaster::UpdateUserData(GameMaster::UserId(), CloudJson{{"score", 42}});
    // The outer optional tells whether the callback ran, the inner one whether it brought a
    // record.
    std::optional<std::optional<CloudJson>> record;
    GameMaster::GetUserInfoFromDB(GameMaster::UserId(),
                                  [&](const auto& got, const std::string&) { record = got; });
    queue.Drain();
    ASSERT_TRUE(record && *record);
    EXPECT_EQ((**record)["score"], 42);
}

}  // namespace
}  // namespace sf
