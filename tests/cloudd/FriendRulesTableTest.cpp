// Writes one user makes into another user's friends, requests and messages, each on a
// fresh copy of the same small database: Bob (100013) has sent Ann (100012) a friend
// request, Ann and Cid (100014) are friends, and Ann holds one message from Bob.
#include <gtest/gtest.h>

#include <array>

#include "CloudTestSupport.h"

namespace sf::cloudd::test {
namespace {

// The values are indexes into kUserNames, Database::tokens and the records of OpenSeeded, and
// added to 100012 they give the user id, so kCid (2) is 100014. A change of order must be made in
// all of these places.
enum User { kAnn, kBob, kCid };
constexpr std::array<const char*, 3> kUserNames = {"Ann", "Bob", "Cid"};

// One request and the HTTP status it must get. The table fills rows by position, so the order of
// these members is part of its format; a request without a body carries an empty string.
struct Row {
    User caller;
    std::string method, target, body;
    int expected;
};

// Built on the first call and then shared by reference. A row must hold on the seeded database
// alone, because nothing an earlier row wrote is there when it runs.
const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {
        // A request is written by its sender only; its receiver may only remove it.
        {kBob, "PUT", "/friend_requests/100014/100013.json", "true", 200},
        {kBob, "PUT", "/friend_requests/100014/100012.json", "true", 403},
        {kAnn, "PUT", "/friend_requests/100012/100014.json", "true", 403},
        {kAnn, "PUT", "/friend_requests/100012.json", R"({"100014": true})", 403},
        {kAnn, "POST", "/friend_requests/100012.json?x-http-method-override=PATCH", R"({"100014": true})", 403},
        {kAnn, "DELETE", "/friend_requests/100012/100013.json", "", 200},
        {kAnn, "DELETE", "/friend_requests/100012.json", "", 200},
        {kBob, "DELETE", "/friend_requests/100012/100013.json", "", 200},
        {kCid, "DELETE", "/friend_requests/100012/100013.json", "", 403},
        // The sender's copy of a request.
        {kBob, "PUT", "/user_requesteds/100013/100014.json", "true", 200},
        {kAnn, "PUT", "/user_requesteds/100013/100012.json", "true", 403},
        {kAnn, "DELETE", "/user_requesteds/100013/100012.json", "", 200},
        {kCid, "PUT", "/user_requesteds/100013/100014.json", "true", 403},
        {kCid, "DELETE", "/user_requesteds/100013/100012.json", "", 403},
        // A friendship enters another user's list only when that user asked for it.
        {kAnn, "PUT", "/friends/100013/100012.json", "true", 200},
        {kAnn, "PUT", "/friends/100012/100013.json", "true", 200},
        {kBob, "PUT", "/friends/100012/100013.json", "true", 403},
        {kCid, "PUT", "/friends/100013/100014.json", "true", 403},
        {kBob, "POST", "/friends/100012.json?x-http-method-override=PATCH", R"({"100013": true})", 403},
        {kBob, "PUT", "/friends/100012.json", R"({"100013": true})", 403},
        {kAnn, "DELETE", "/friends/100014/100012.json", "", 200},
        {kCid, "DELETE", "/friends/100012/100014.json", "", 200},
        {kBob, "DELETE", "/friends/100014/100012.json", "", 403},
        {kBob, "DELETE", "/friends/100012.json", "", 403},
        // Messages name their real sender, and only their receiver changes them.
        {kBob, "POST", "/messages/100012.json", R"({"friend_id": 100013, "type": 1, "time": 6})", 200},
        {kBob, "POST", "/messages/100012.json", R"({"friend_id": 100014, "type": 1, "time": 6})", 403},
        {kBob, "POST", "/messages/100012.json", R"({"type": 1, "time": 6})", 403},
        {kBob, "PUT", "/messages/100012/message-1.json", R"({"friend_id": 100013, "time": 9})", 403},
        {kBob, "PUT", "/messages/100012/message-1/friend_id.json", "100014", 403},
        {kBob, "DELETE", "/messages/100012/message-1.json", "", 403},
        {kBob, "DELETE", "/messages/100012.json", "", 403},
        {kAnn, "DELETE", "/messages/100012/message-1.json", "", 200},
        {kBob, "GET", "/messages/100012.json", "", 403},
        // The private members of a record stay with their owner.
        {kBob, "GET", "/users/100012/push_token.json", "", 403},
        {kBob, "GET", "/users/100012/uuid.json", "", 403},
        {kBob, "GET", "/users/100012/fb_id.json", "", 403},
        {kBob, "GET", "/users/100012/gc_id.json", "", 403},
        {kBob, "GET", "/users/100012/last_login.json", "", 403},
        {kBob, "GET", "/users/100012/msg_num.json", "", 403},
        {kAnn, "GET", "/users/100012/fb_id.json", "", 200},
        {kBob, "GET", "/users/100012/level.json", "", 200},
        {kBob, "PUT", "/users/100012/push_token.json", "\"p-bob\"", 403},
    };
    return rows;
}

// Members are destroyed in reverse order, so the service goes before the folder that holds its
// data; keep folder declared first.
struct Database {
    TemporaryFolder folder{"cloudd-test"};
    std::unique_ptr<CloudService> service;
    std::array<std::string, 3> tokens;
};

// Creates the three users the way a device does, each with a claim, then adds their relations as
// the operator. It answers nullptr when the service does not open, a creation returns no token or
// the relations are not accepted, which the test treats as fatal.
std::unique_ptr<Database> OpenSeeded() {
    auto database = std::make_unique<Database>();
    database->service = OpenService(database->folder.Path(), DefaultRules());
    if (!database->service) return nullptr;
    CloudService& service = *database->service;
    const std::array<std::string, 3> records = {
        R"({"uuid": "device-ann", "name": "Ann", "push_token": "p-ann"})",
        R"({"uuid": "device-bob", "name": "Bob", "push_token": "p-bob"})", R"({"uuid": "device-cid", "name": "Cid"})"};
    for (int user = kAnn; user <= kCid; ++user) {
        const std::string id = std::to_string(100012 + user);
        // All three ids belong to counter value 1000 (1000 * 100 + 12 to 14), yet each creation
        // needs a claim of its own, since a claim is spent by the record it creates. ClaimIds sets
        // the counter back to 1000 before each raise, so the loop can ask for the same value three
        // times.
        const CloudResponse created =
            service.Handle(MakeRequest("PUT", CreationTarget(id, ClaimIds(service, 1000)), records[user]));
        const auto token = created.headers.find(kTokenHeader);
        if (token == created.headers.end()) return nullptr;
        database->tokens[user] = token->second;
    }
    // The keys are whole paths, so one PATCH at the root fills nodes in four branches and leaves
    // the user records created above as they are.
    const std::string rest = R"({
        "friend_requests/100012/100013": true, "user_requesteds/100013/100012": true,
        "friends/100012/100014": true, "friends/100014/100012": true,
        "messages/100012/message-1": {"friend_id": 100013, "type": 1, "time": 5}})";
    if (service.Handle(MakeAuthRequest("PATCH", "/.json", kOperatorToken, rest)).status != 200) return nullptr;
    return database;
}

TEST(FriendRulesTableTest, CrossUserWritesNeedTheRelationTheyClaim) {
    for (const Row& row : Rows()) {
        // Accepted rows change the data: once Ann has deleted 100012/100013 from the requests, her
        // row that adds herself to Bob's friends would lose the request it depends on. A new
        // database for each row keeps the results independent.
        const std::unique_ptr<Database> database = OpenSeeded();
        ASSERT_NE(database, nullptr);
        const CloudResponse response = database->service->Handle(
            MakeAuthRequest(row.method, row.target, database->tokens[row.caller], row.body));
        // An EXPECT lets the remaining rows run after a mismatch, so one run lists all the rows
        // that differ, each with its caller and the response body.
        EXPECT_EQ(response.status, row.expected)
            << row.method << " " << row.target << " as " << kUserNames[row.caller] << ": " << response.body;
    }
}

}  // namespace
}  // namespace sf::cloudd::test
