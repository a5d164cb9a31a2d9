// The default rules file with device tokens: who may create, read and write what.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "CloudTestSupport.h"
#include "ReadWholeFile.h"

namespace sf::cloudd::test {
namespace {

// Each test gets a new service on its own folder under the default rules, so counter, records and
// tokens start afresh and ids such as 100012 can be reused between tests.
class AccessRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        service = OpenService(directory.Path(), DefaultRules());
        ASSERT_NE(service, nullptr);
    }

    // Creates a user record as a new device does (no token, a claim on the id's counter
    // value) and returns the token handed back.
    std::string CreateUser(const std::string& id, const std::string& uuid, const std::string& name) {
        // The values are pasted into the JSON text without escaping, so ids, uuids and names
        // passed here must not hold quotes or backslashes.
        const std::string record = R"({"uuid": ")" + uuid + R"(", "name": ")" + name +
                                   R"(", "name_search": ")" + name +
                                   R"(", "level": 1, "push_token": "push-)" + id + R"("})";
        // One counter value covers a hundred ids, and the integer division finds it: 100012 / 100
        // = 1000, whose raise to 1001 claims 100000 to 100099. Ids 100012 and 100013 both ask for
        // 1000, so ClaimIds has to serve the same value more than once, as a claim is good for one
        // record only.
        const std::string claim = ClaimIds(*service, std::stoll(id) / 100);
        const CloudResponse response = service->Handle(MakeRequest("PUT", CreationTarget(id, claim), record));
        EXPECT_EQ(response.status, 200) << response.body;
        const auto token = response.headers.find(kTokenHeader);
        // A missing header gives an empty token instead of an exception, so the failure shows up
        // in the caller's own checks.
        return token == response.headers.end() ? "" : token->second;
    }
    CloudResponse As(const std::string& token, std::string method, std::string_view target,
                     std::string body = "") {
        return service->Handle(MakeAuthRequest(std::move(method), target, token, std::move(body)));
    }
    CloudResponse AsOperator(std::string method, std::string_view target, std::string body = "") {
        return As(kOperatorToken, std::move(method), target, std::move(body));
    }

    // Declared before service so that the service, destroyed first, is gone before the folder
    // object is.
    TemporaryFolder directory{"cloudd-test"};
    std::unique_ptr<CloudService> service;
};

TEST_F(AccessRulesTest, CreationHandsATokenOnceAndNeverReplacesARecord) {
    const std::string ann = CreateUser("100012", "device-ann", "ann");
    // The remaining steps need a real token, so the test stops here if none was handed out.
    ASSERT_EQ(ann.size(), 64u);
    // A second creation of the same id, with or without another token, is refused.
    const CloudResponse again = service->Handle(MakeRequest("PUT", "/users/100012.json", R"({"uuid": "x"})"));
    EXPECT_EQ(again.status, 401);
    const std::string bob = CreateUser("100013", "device-bob", "bob");
    // Bob's token is known but gives no right to this record, hence 403; the request without a
    // token got 401. The read of the name that follows proves that neither attempt changed Ann's
    // record.
    EXPECT_EQ(As(bob, "PUT", "/users/100012.json", R"({"uuid": "x"})").status, 403);
    EXPECT_EQ(Json::parse(As(ann, "GET", "/users/100012/name.json").body), "ann");
    // The owner may replace and update its own record.
    EXPECT_EQ(As(ann, "POST", "/users/100012.json?x-http-method-override=PATCH", R"({"level": 4})").status,
              200);
    EXPECT_EQ(As(ann, "PUT", "/users/100012/last_login.json", "63900000000").status, 200);
    EXPECT_EQ(As(bob, "PUT", "/users/100012/coin.json", "999999").status, 403);
    // A record is created whole: a stray field write does not bring back a deleted one.
    EXPECT_EQ(service->Handle(MakeRequest("PUT", "/users/100099/last_login.json", "5")).status, 401);
    EXPECT_EQ(As(bob, "DELETE", "/users/100013.json").status, 200);
    // Bob's token outlives his record: the answer is 403 and not 401. Even the former owner cannot
    // bring the record back through a single field, and the null read next confirms that no
    // partial record was left.
    EXPECT_EQ(As(bob, "PUT", "/users/100013/last_login.json", "5").status, 403);
    EXPECT_EQ(As(bob, "GET", "/users/100013.json").body, "null");
    EXPECT_EQ(As("not-a-token", "GET", "/users/100012.json").status, 401);
    EXPECT_EQ(service->Handle(MakeRequest("GET", "/users/100012.json")).status, 401);
}

TEST_F(AccessRulesTest, DeviceIdAndPushTokenAreReadableByTheirUserOnly) {
    const std::string ann = CreateUser("100012", "device-ann", "ann");
    const std::string bob = CreateUser("100013", "device-bob", "bob");
    const Json seenByBob = Json::parse(As(bob, "GET", "/users/100012.json").body);
    // Reading a foreign record succeeds with the private children left out, while asking for such
    // a child directly is refused. Clients therefore cannot take a missing uuid to mean that the
    // record has none.
    EXPECT_FALSE(seenByBob.contains("uuid"));
    EXPECT_FALSE(seenByBob.contains("push_token"));
    EXPECT_EQ(seenByBob.at("name"), "ann");
    EXPECT_EQ(As(bob, "GET", "/users/100012/uuid.json").status, 403);
    // The encoded value is "$key" with its quotes. The private children are filtered record by
    // record, so one answer can hold Bob's record whole and Ann's cut down.
    const Json top = Json::parse(As(bob, "GET", "/users.json?orderBy=%22%24key%22&limitToLast=20").body);
    EXPECT_FALSE(top.at("100012").contains("uuid"));
    EXPECT_TRUE(top.at("100013").contains("uuid"));  // bob's own record is whole
    const Json byName = Json::parse(
        As(bob, "GET", "/users.json?orderBy=%22name_search%22&equalTo=%22ann%22&limitToFirst=20").body);
    ASSERT_TRUE(byName.contains("100012"));
    EXPECT_FALSE(byName.at("100012").contains("push_token"));
    // Ordering by the private child would let bounds reveal it.
    EXPECT_EQ(As(bob, "GET", "/users.json?orderBy=%22uuid%22&startAt=%22d%22").status, 403);
    const Json seenByAnn = Json::parse(As(ann, "GET", "/users/100012.json").body);
    EXPECT_EQ(seenByAnn.at("uuid"), "device-ann");
    EXPECT_EQ(Json::parse(AsOperator("GET", "/users/100013.json").body).at("push_token"), "push-100013");
}

TEST_F(AccessRulesTest, TheDeviceIdLookupAnswersOneRecordAndItsToken) {
    CreateUser("100012", "device-ann", "ann");
    CreateUser("100013", "device-bob", "bob");
    // This is the one ordering by uuid that is answered without a token: an exact match on a
    // non-empty device id. It is how a device that lost its token gets back to its record, and the
    // match is returned with its uuid.
    const std::string lookup =
        "/users.json?orderBy=%22uuid%22&equalTo=%22device-ann%22&limitToFirst=1&print=pretty";
    const CloudResponse found = service->Handle(MakeRequest("GET", lookup));
    ASSERT_EQ(found.status, 200);
    const Json answer = Json::parse(found.body);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer.at("100012").at("uuid"), "device-ann");
    const std::string recovered = found.headers.at(kTokenHeader);
    // An empty auth parameter counts as no token at all, whereas an unknown token is answered with
    // 401.
    EXPECT_EQ(service->Handle(MakeRequest("GET", lookup + "&auth=")).status, 200);  // no token yet
    // The recovered token has the owner's rights on the matched record and none on its neighbour.
    EXPECT_EQ(As(recovered, "PUT", "/users/100012/msg_num.json", "0").status, 200);
    EXPECT_EQ(As(recovered, "PUT", "/users/100013/msg_num.json", "0").status, 403);
    // No match: an empty answer and no token.
    const CloudResponse missing = service->Handle(
        MakeRequest("GET", "/users.json?orderBy=%22uuid%22&equalTo=%22nobody%22&limitToFirst=1"));
    // A query without matches answers an empty object, not the null that a read of an absent node
    // gives.
    EXPECT_EQ(missing.body, "{}");
    EXPECT_EQ(missing.headers.count(kTokenHeader), 0u);
    // An empty device id is no lookup.
    EXPECT_EQ(service->Handle(MakeRequest("GET", "/users.json?orderBy=%22uuid%22&equalTo=%22%22")).status,
              401);
}

// Squatting: without its own raise of the counter nobody may create a user record, so
// future ids cannot be taken before the devices that allocate them.
TEST_F(AccessRulesTest, AUserRecordIsCreatedOnlyAtAnIdItsCreatorAllocatedAndOnlyOnce) {
    const std::string record = R"({"uuid": "device-squat", "name": "squatter"})";
    // Tries 72 ids, from 100000 to 100497 in steps of 7, each once without a claim and once with
    // an invented one.
    for (int id = 100000; id < 100500; id += 7) {
        EXPECT_EQ(
            service->Handle(MakeRequest("PUT", "/users/" + std::to_string(id) + ".json", record)).status,
            401);
        EXPECT_EQ(
            service->Handle(MakeRequest("PUT", CreationTarget(std::to_string(id), "forged"), record)).status,
            401);
    }
    // Id 99999 belongs to counter value 999, so this creation leaves the counter at 1000, which
    // the raise to 1001 below depends on. The token it yields then shows that being signed in does
    // not allow creating another record, whether by PUT, by a PATCH of the parent or by a POST
    // with a generated key.
    const std::string squatter = CreateUser("99999", "device-squatter", "squatter");
    ASSERT_FALSE(squatter.empty());
    EXPECT_EQ(As(squatter, "PUT", "/users/100001.json", record).status, 403);
    EXPECT_EQ(As(squatter, "PATCH", "/users.json", R"({"100002": {"name": "x"}})").status, 403);
    EXPECT_EQ(As(squatter, "POST", "/users.json", record).status, 403);

    // A raise of the counter from 1000 claims the ids 100000 to 100099, for one record.
    const CloudResponse raised = service->Handle(MakeRequest("PUT", "/LastUserId.json", "1001"));
    ASSERT_EQ(raised.status, 200);
    const std::string claim = raised.headers.at(kClaimHeader);
    ASSERT_EQ(claim.size(), 64u);
    // The claim covers 100000 to 100099, so 100100 and 99999 lie just outside. The others fail on
    // their form: "0100050" and "100050a" would fall inside the range if a leading zero or
    // trailing letter were ignored, and "1000" is the counter value, not an id.
    for (const std::string id : {"100100", "99999", "0100050", "1000", "100050a"}) {
        EXPECT_NE(service->Handle(MakeRequest("PUT", CreationTarget(id, claim), record)).status, 200) << id;
    }
    EXPECT_EQ(service
                  ->Handle(MakeRequest("PATCH", "/users.json?claim=" + claim,
                                       R"({"100001": {"name": "a"}, "100002": {"name": "b"}})"))
                  .status,
              403);
    // The refused attempts above, including the PATCH naming two records, must not use up the
    // claim, or this creation would fail.
    const CloudResponse created =
        service->Handle(MakeRequest("PUT", CreationTarget("100050", claim), record));
    ASSERT_EQ(created.status, 200) << created.body;
    EXPECT_EQ(created.headers.at(kTokenHeader).size(), 64u);
    // Id 100051 is within the claimed range, but the claim was spent on 100050.
    EXPECT_EQ(service->Handle(MakeRequest("PUT", CreationTarget("100051", claim), record)).status, 401);
    // The record is not replaced by its own claim either.
    EXPECT_EQ(service->Handle(MakeRequest("PUT", CreationTarget("100050", claim), R"({"name": "x"})")).status,
              401);
}

TEST(ClaimLifetimeTest, AClaimExpires) {
    TemporaryFolder directory{"cloudd-test"};
    // The service gets the address of this variable as its clock, so the test moves time by
    // changing it. It is declared before the service and so outlives it.
    int64_t now = 1'700'000'000'000;
    const std::unique_ptr<CloudService> service = OpenService(directory.Path(), DefaultRules(), &now);
    ASSERT_NE(service, nullptr);
    // Two claims are taken at the same moment, so the check just before expiry does not depend on
    // a claim that was already refused. They cover 200000 to 200099 and 200100 to 200199.
    const std::string early = ClaimIds(*service, 2000);
    const std::string late = ClaimIds(*service, 2001);
    // The limit is exclusive: at exactly the lifetime the claim is dead, and one millisecond
    // earlier it still works.
    now += kClaimLifetimeMilliseconds;
    const std::string record = R"({"name": "late"})";
    EXPECT_EQ(service->Handle(MakeRequest("PUT", CreationTarget("200010", early), record)).status, 401);
    now -= 1;
    EXPECT_EQ(service->Handle(MakeRequest("PUT", CreationTarget("200110", late), record)).status, 200);
}

TEST_F(AccessRulesTest, TheUserIdCounterTakesOnlyTheNextNumber) {
    EXPECT_EQ(service->Handle(MakeRequest("GET", "/LastUserId.json")).body, "1000");
    EXPECT_EQ(service->Handle(MakeRequest("PUT", "/LastUserId.json", "1001")).status, 200);
    // With the counter at 1001 only the number 1002 would be taken. A repeat, a step back, a
    // skipped value, a string, a fraction, a removal and an object all get 409, the status on
    // which UserCreation reads the counter again.
    for (const std::string body : {"1001", "1000", "1003", "\"1002\"", "1002.5", "null", "{}"}) {
        EXPECT_EQ(service->Handle(MakeRequest("PUT", "/LastUserId.json", body)).status, 409) << body;
    }
    // Deleting or patching the counter would get round the single step just as well, so both are
    // refused in the same way.
    EXPECT_EQ(service->Handle(MakeRequest("DELETE", "/LastUserId.json")).status, 409);
    EXPECT_EQ(service->Handle(MakeRequest("PATCH", "/LastUserId.json", R"({"x": 1})")).status, 409);
    EXPECT_EQ(service->Handle(MakeRequest("GET", "/LastUserId.json")).body, "1001");
}

TEST_F(AccessRulesTest, FriendsRequestsAndMessagesFollowTheirOwners) {
    const std::string ann = CreateUser("100012", "device-ann", "ann");
    const std::string bob = CreateUser("100013", "device-bob", "bob");
    const std::string eve = CreateUser("100014", "device-eve", "eve");
    // Bob asks Ann; Ann accepts; Eve can touch neither side.
    EXPECT_EQ(As(bob, "PUT", "/friend_requests/100012/100013.json", "true").status, 200);
    EXPECT_EQ(As(bob, "PUT", "/user_requesteds/100013/100012.json", "true").status, 200);
    EXPECT_EQ(As(eve, "PUT", "/friend_requests/100012/100013.json", "true").status, 403);
    EXPECT_EQ(As(eve, "DELETE", "/friend_requests/100012.json").status, 403);
    EXPECT_EQ(As(ann, "PUT", "/friends/100012/100013.json", "true").status, 200);
    EXPECT_EQ(As(ann, "PUT", "/friends/100013/100012.json", "true").status, 200);
    EXPECT_EQ(As(ann, "DELETE", "/friend_requests/100012/100013.json").status, 200);
    EXPECT_EQ(As(ann, "DELETE", "/user_requesteds/100013/100012.json").status, 200);
    EXPECT_EQ(As(eve, "PUT", "/friends/100013/100012.json", "true").status, 403);
    // Friend lists are readable by other signed-in users, here by Eve, though she may not write to
    // them.
    EXPECT_EQ(As(eve, "GET", "/friends/100012.json?orderBy=%22%24key%22&limitToLast=100").body,
              R"({"100013":true})");
    // Messages: anyone signed in may add one that names itself as sender; only the receiver reads or clears.
    const std::string message = R"({"friend_id": 100013, "type": 1, "time": 5, "status": 0, "msg": "",
                                    "room": "", "map": "", "mode": 0})";
    const CloudResponse posted = As(bob, "POST", "/messages/100012.json", message);
    ASSERT_EQ(posted.status, 200);
    // A POST answers with the generated key under "name"; it is needed to address this message
    // later.
    const std::string key = Json::parse(posted.body).at("name");
    EXPECT_EQ(As(eve, "POST", "/messages/100012.json", message).status, 403);  // claims to be bob
    // Here Eve names herself correctly and is still refused, because the message already exists:
    // the inbox can be added to but not overwritten by others.
    EXPECT_EQ(As(eve, "PUT", "/messages/100012/" + key + ".json", R"({"friend_id": 100014})").status, 403);
    // Having sent the message gives Bob no right to read the inbox.
    EXPECT_EQ(As(bob, "GET", "/messages/100012.json").status, 403);
    // Nor may a message be made piecewise, which would skip the sender check.
    EXPECT_EQ(As(eve, "PATCH", "/messages/100012/forged.json", R"({"friend_id": 100013, "type": 1})").status,
              403);
    EXPECT_EQ(As(eve, "PUT", "/messages/100012/forged/friend_id.json", "100013").status, 403);
    // The message has time 5, so it lies within the bound startAt=0.
    const Json inbox =
        Json::parse(As(ann, "GET", "/messages/100012.json?orderBy=%22time%22&startAt=0&limitToLast=20").body);
    EXPECT_TRUE(inbox.contains(key));
    EXPECT_EQ(As(ann, "DELETE", "/messages/100012/" + key + ".json").status, 200);
    // Recovery index entries must carry the writer's own id.
    EXPECT_EQ(As(ann, "POST", "/fbrecovery/fb-1.json", R"({ "user_id":"100012"})").status, 200);
    // Only the id in the body differs from the accepted request, so the refusal rests on comparing
    // it with the token's user.
    EXPECT_EQ(As(ann, "POST", "/fbrecovery/fb-1.json", R"({ "user_id":"100013"})").status, 403);
    EXPECT_EQ(As(bob, "GET", "/fbrecovery/fb-1.json?orderBy=%22%24key%22&limitToFirst=20").status, 200);
    // Account deletion, in the order the game sends it.
    for (const std::string node : {"users", "friend_requests", "user_requesteds", "friends"}) {
        EXPECT_EQ(As(ann, "DELETE", "/" + node + "/100012.json").status, 200) << node;
    }
}

TEST_F(AccessRulesTest, TheBlockListIsForOperatorsAndStopsTheBlockedUsersWrites) {
    const std::string ann = CreateUser("100012", "device-ann", "ann");
    EXPECT_EQ(As(ann, "PUT", "/BlackList/100012.json", "0").status, 403);
    // Users may look up their own entry; null means not blocked.
    EXPECT_EQ(As(ann, "GET", "/BlackList/100012.json").body, "null");
    EXPECT_EQ(AsOperator("PUT", "/BlackList/100012.json", "1").status, 200);
    EXPECT_EQ(As(ann, "GET", "/BlackList/100012.json").body, "1");
    // The block stops a write that the owner could otherwise make, while the read just above still
    // worked with the same token.
    EXPECT_EQ(As(ann, "PUT", "/users/100012/coin.json", "5").status, 403);
    EXPECT_EQ(AsOperator("PUT", "/remote_config.json", R"({"time_of_battle": "180"})").status, 200);
    // The configuration is readable without a token, so a device can fetch it before it has an
    // account.
    EXPECT_EQ(service->Handle(MakeRequest("GET", "/remote_config.json")).body, R"({"time_of_battle":"180"})");
    EXPECT_EQ(As(ann, "PUT", "/remote_config.json", "{}").status, 403);
    EXPECT_EQ(AsOperator("DELETE", "/BlackList/100012.json").status, 200);
    // Removing the entry lifts the block for the existing token; no new one has to be issued.
    EXPECT_EQ(As(ann, "PUT", "/users/100012/coin.json", "5").status, 200);
}

TEST_F(AccessRulesTest, TokensAreStoredOnlyAsHashesAndSurviveReopening) {
    const std::string ann = CreateUser("100012", "device-ann", "ann");
    // The service is closed first so that its files are at rest when they are searched and can
    // then be opened again.
    service.reset();
    EXPECT_EQ(sf::test::ReadWholeFile(directory.Path() / "cloud.sqlite").find(ann), std::string::npos);
    // SQLite may keep recent writes in the write-ahead log before they reach the main file, so a
    // search of the main file alone could miss a token stored in the clear.
    EXPECT_EQ(sf::test::ReadWholeFile(directory.Path() / "cloud.sqlite-wal").find(ann), std::string::npos);
    service = OpenService(directory.Path(), DefaultRules());
    ASSERT_NE(service, nullptr);
    // The token is not in the files as text, yet it must still be recognised after a restart.
    EXPECT_EQ(As(ann, "PUT", "/users/100012/level.json", "2").status, 200);
}

}  // namespace
}  // namespace sf::cloudd::test
