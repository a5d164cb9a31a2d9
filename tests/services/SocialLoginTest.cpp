/*
 * Tests a social login that takes its user from an identity file in the data folder instead of a
 * remote service. A test writes that file, starts the service, logs in with permissions and then
 * queries the profile, which is limited by both the permissions granted and the fields asked for.
 * The session is stored in the folder, so a new service can pick it up. Answers come through the
 * queue, which the helpers drain. The last test checks the identity parser directly.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "MainThreadQueue.h"
#include "TemporaryFolder.h"
#include "base/Log.h"
#include "platform/social/LocalSocialLogin.h"

namespace sf {
namespace {

// The picture field carries a modifier in brackets that the service has to accept. The answer
// nests the address under data and url, although the identity file holds it as plain text.
constexpr const char* kProfileQuery = "/me?fields=id,name,picture.type(normal),link";

class LocalSocialLoginTest : public ::testing::Test {
protected:
    // Replaces the whole file; the temporary stream closes it before the function returns.
    void WriteIdentity(const std::string& text) {
        std::ofstream(SocialIdentity::FilePath(folder.Path())) << text;
    }
    // Waits for initialization, so a stored session has been judged against the identity file by
    // the time the service is returned.
    std::unique_ptr<LocalSocialLogin> Start() {
        auto service = std::make_unique<LocalSocialLogin>(folder.Path(), queue.Poster());
        bool isReady = false;
        service->Initialize([&](bool isInitialized) { isReady = isInitialized; });
        queue.Drain();
        EXPECT_TRUE(isReady);
        return service;
    }
    SocialLoginResult LogIn(SocialLoginService& service, std::vector<std::string> permissions) {
        SocialLoginResult result;
        service.LogInWithReadPermissions(std::move(permissions),
                                         [&](const SocialLoginResult& r) { result = r; });
        queue.Drain();
        return result;
    }
    SocialGraphResponse Query(SocialLoginService& service, std::string_view query = kProfileQuery) {
        // Preset to an error, so a callback that does not run shows up as a failure in the checks.
        SocialGraphResponse answer{"no answer", ""};
        service.QueryGraph(query, [&](const SocialGraphResponse& a) { answer = a; });
        queue.Drain();
        return answer;
    }

    test::MainThreadQueue queue;
    test::TemporaryFolder folder{"squadfall-services"};
    const std::string ann = R"({"id":"4242","name":"Ann Lee","email":"ann@example.test",)"
                            R"("link":"https://social.test/ann","picture":"https://social.test/ann.png"})";
};

TEST_F(LocalSocialLoginTest, LogsInWithTheConfiguredIdentityAndStaysSignedInAcrossRuns) {
    LogCapture capture;
    auto service = Start();
    // No identity file exists yet, so the login fails and names the file to create.
    const SocialLoginResult missing = LogIn(*service, {"public_profile"});
    EXPECT_FALSE(missing.isSuccess);
    EXPECT_NE(missing.error.find("social_identity.json"), std::string::npos) << "says where to configure it";
    EXPECT_FALSE(service->IsLoggedIn());

    WriteIdentity(ann);
    const SocialLoginResult result =
        LogIn(*service, {"public_profile", "email", "user_link", "user_friends"});
    ASSERT_TRUE(result.isSuccess) << result.error;
    // The unsupported user_friends is left out of the grant without failing the login.
    EXPECT_EQ(result.grantedPermissions, (std::vector<std::string>{"public_profile", "email", "user_link"}));

    const auto profile = nlohmann::json::parse(Query(*service).body);
    EXPECT_EQ(profile["id"], "4242");
    EXPECT_EQ(profile["name"], "Ann Lee");
    EXPECT_EQ(profile["link"], "https://social.test/ann");
    EXPECT_EQ(profile["picture"]["data"]["url"], "https://social.test/ann.png");
    EXPECT_FALSE(profile.contains("email")) << "only the fields asked for";

    // The new service is created before the assignment destroys the old one, so the session must
    // be on disk since the login and not written at shutdown.
    service = Start();
    EXPECT_TRUE(service->IsLoggedIn()) << "the session survives a restart";
    service->LogOut();
    EXPECT_FALSE(Start()->IsLoggedIn());
    EXPECT_EQ(Query(*service).error, "not logged in");
}

TEST_F(LocalSocialLoginTest, PermissionsLimitTheProfileAndOnlyOwnProfileQueriesAreAnswered) {
    WriteIdentity(ann);
    auto service = Start();
    ASSERT_TRUE(LogIn(*service, {"public_profile"}).isSuccess);
    // Email and link are asked for but were not granted. They are left out without an error, so
    // just the id remains.
    const auto profile = nlohmann::json::parse(Query(*service, "/me?fields=id,email,link").body);
    EXPECT_EQ(profile, nlohmann::json({{"id", "4242"}}));
    EXPECT_FALSE(Query(*service, "/4243?fields=id").error.empty());
    EXPECT_FALSE(Query(*service, "/me?fields=%zz").error.empty());

    // A session for another identity is dropped when the identity changes.
    WriteIdentity(R"({"id":"9999","name":"Bob"})");
    // The stored session belongs to 4242 while the file now names 9999.
    EXPECT_FALSE(Start()->IsLoggedIn());
}

TEST_F(LocalSocialLoginTest, SharesOnlyWebLinks) {
    // Sharing needs neither an identity file nor a login.
    auto service = Start();
    std::vector<bool> results;
    service->ShareLink("https://store.test/app?id=1", "", "",
                       [&](bool isShared) { results.push_back(isShared); });
    service->ShareLink("file:///etc/passwd", "", "", [&](bool isShared) { results.push_back(isShared); });
    queue.Drain();
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
}

TEST(SocialIdentity, RejectsIdentitiesThatCannotBeUsedSafely) {
    // Covers text that is no object, a missing or numeric id, an id with path characters, an empty
    // or multi-line name, and addresses that are not web links. The script entry uses the raw
    // string delimiter j because its text contains a bracket followed by a quote, which would end
    // a plain raw string early.
    const char* invalid[] = {
        "",
        "[]",
        R"({"name":"No Id"})",
        R"({"id":"../users","name":"X"})",
        R"({"id":"1","name":""})",
        R"({"id":"1","name":"Line\nBreak"})",
        R"({"id":1,"name":"X"})",
        R"j({"id":"1","name":"X","link":"javascript:alert(1)"})j",
        R"({"id":"1","name":"X","picture":"file:///x.png"})",
    };
    for (const char* text : invalid) {
        // Fresh for each case, so a message left from the previous one cannot satisfy the check.
        std::string error;
        EXPECT_FALSE(SocialIdentity::Parse(text, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    std::string error;
    // Dots, underscores and hyphens are allowed in an id, and an optional field set to null counts
    // as absent.
    const auto minimal = SocialIdentity::Parse(R"({"id":"a.b_c-1","name":"Ann","email":null})", error);
    ASSERT_TRUE(minimal) << error;
    EXPECT_TRUE(minimal->link.empty());
}

}  // namespace
}  // namespace sf
