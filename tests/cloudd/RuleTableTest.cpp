// Every path family of the shipped rules file, read and written by an anonymous
// device, the owner of the node (user 100012, Ann), another user (100013, Bob) and
// the operator, each on a fresh copy of the same small database.
#include <gtest/gtest.h>

#include <array>

#include "CloudTestSupport.h"

namespace sf::cloudd::test {
namespace {

// Runs each row of a table of requests once per kind of caller and compares the status with the
// one the row expects. OpenSeeded builds a new database for every such pair: it creates Ann and
// Bob through claims, keeps their tokens and lets the operator write the remaining nodes. The test
// then fills in the caller's id, adds the caller's token and hands the request straight to the
// service, with no HTTP in between. The enum's values index both the names and the expected
// statuses, so their order must match the columns of the table.
enum Caller { kAnonymous, kOwner, kOther, kOperator };
constexpr std::array<const char*, 4> kCallerNames = {"anonymous", "owner", "other user", "operator"};

// The target is written as on the wire, query included and percent-encoded: %22%24key%22 is "$key"
// in its quotes. An empty body goes with reads and deletes.
struct Row {
    std::string method, target, body;
    std::array<int, 4> expected;  // by Caller
};

// "{me}" in a body stands for the caller's user id (Bob's for the anonymous device).
const std::vector<Row>& Rows() {
    // Built once and shared. Rows do not build on each other, so they can be added or moved
    // freely. The statuses tell the refusals apart: 401 for no token, 403 for a token without the
    // right, 409 for a counter value that is not the next one. With the counter at 1001, writing
    // 1002 passes for everyone, while writing 1001 again passes only for the operator.
    static const std::vector<Row> rows = {
        {"GET", "/users.json?orderBy=%22%24key%22&limitToLast=20", "", {401, 200, 200, 200}},
        {"GET", "/users/100012.json", "", {401, 200, 200, 200}},
        {"GET", "/users/100012/name.json", "", {401, 200, 200, 200}},
        {"GET", "/users/100012/uuid.json", "", {401, 200, 403, 200}},
        {"GET", "/users/100012/push_token.json", "", {401, 200, 403, 200}},
        {"PUT", "/users/100012/name.json", "\"Anna\"", {401, 200, 403, 200}},
        {"PUT", "/users/100012/uuid.json", "\"device-new\"", {401, 200, 403, 200}},
        {"PUT", "/users/100012.json", R"({"uuid": "device-ann", "name": "Ann"})", {401, 200, 403, 200}},
        {"POST", "/users/100012.json?x-http-method-override=PATCH", R"({"level": 2})", {401, 200, 403, 200}},
        {"DELETE", "/users/100012.json", "", {401, 200, 403, 200}},
        {"PUT", "/users/100099.json", R"({"name": "squat"})", {401, 403, 403, 200}},
        {"PUT", "/users/100099/name.json", "\"squat\"", {401, 403, 403, 200}},
        {"GET", "/LastUserId.json", "", {200, 200, 200, 200}},
        {"PUT", "/LastUserId.json", "1002", {200, 200, 200, 200}},  // the creations left it at 1001
        {"PUT", "/LastUserId.json", "1001", {409, 409, 409, 200}},
        {"GET", "/BlackList/100012.json", "", {401, 200, 200, 200}},
        {"PUT", "/BlackList/100012.json", "1", {401, 403, 403, 200}},
        {"GET", "/fbrecovery/fb-ann.json?orderBy=%22%24key%22&limitToFirst=20", "", {401, 200, 200, 200}},
        {"POST", "/fbrecovery/fb-ann.json", R"({ "user_id":"{me}"})", {401, 200, 200, 200}},
        {"POST", "/fbrecovery/fb-ann.json", R"({ "user_id":"100099"})", {401, 403, 403, 200}},
        {"PUT", "/fbrecovery/fb-ann.json", R"({"k": {"user_id": "{me}"}})", {401, 403, 403, 200}},
        {"DELETE", "/fbrecovery/fb-ann/entry-1.json", "", {401, 403, 403, 200}},
        {"GET", "/gcrecovery/G:ann.json?orderBy=%22%24key%22&limitToFirst=20", "", {401, 200, 200, 200}},
        {"POST", "/gcrecovery/G:ann.json", R"({ "user_id":"{me}"})", {401, 200, 200, 200}},
        {"POST", "/gcrecovery/G:ann.json", R"({ "user_id":"100099"})", {401, 403, 403, 200}},
        {"GET", "/friends/100012.json?orderBy=%22%24key%22&limitToLast=100", "", {401, 200, 200, 200}},
        {"PUT", "/friends/100012/100013.json", "true", {401, 200, 403, 200}},  // Ann sent Bob no request
        {"PUT", "/friends/100012/100014.json", "true", {401, 200, 403, 200}},
        {"PUT", "/friends/100012.json", R"({"100014": true})", {401, 200, 403, 200}},
        {"DELETE", "/friends/100012.json", "", {401, 200, 403, 200}},
        {"GET", "/friend_requests/100012.json?orderBy=%22%24key%22&limitToLast=30", "", {401, 200, 200, 200}},
        {"PUT", "/friend_requests/100012/100013.json", "true", {401, 403, 200, 200}},
        {"PUT", "/friend_requests/100012/100014.json", "true", {401, 403, 403, 200}},
        {"DELETE", "/friend_requests/100012.json", "", {401, 200, 403, 200}},
        {"GET",
         "/user_requesteds/100012.json?orderBy=%22%24key%22&limitToLast=100",
         "",
         {401, 200, 200, 200}},
        {"PUT", "/user_requesteds/100012/100013.json", "true", {401, 200, 403, 200}},
        {"PUT", "/user_requesteds/100012/100014.json", "true", {401, 200, 403, 200}},
        {"DELETE", "/user_requesteds/100012.json", "", {401, 200, 403, 200}},
        {"GET",
         "/messages/100012.json?orderBy=%22time%22&startAt=0&limitToLast=20",
         "",
         {401, 200, 403, 200}},
        {"POST", "/messages/100012.json", R"({"friend_id": {me}, "time": 6})", {401, 200, 200, 200}},
        {"POST", "/messages/100012.json", R"({"friend_id": 100099, "time": 6})", {401, 403, 403, 200}},
        {"PUT", "/messages/100012/message-1/time.json", "7", {401, 200, 403, 200}},
        {"DELETE", "/messages/100012/message-1.json", "", {401, 200, 403, 200}},
        {"DELETE", "/messages/100012.json", "", {401, 200, 403, 200}},
        {"GET", "/leaderboards/weekly.json?orderBy=%22score%22&limitToLast=10", "", {401, 200, 200, 200}},
        {"PUT", "/leaderboards/weekly/100012.json", R"({"name": "Ann", "score": 9})", {401, 200, 403, 200}},
        {"PUT", "/leaderboards/weekly.json", R"({"100012": {"score": 9}})", {401, 403, 403, 200}},
        {"GET", "/remote_config.json", "", {200, 200, 200, 200}},
        {"PUT", "/remote_config.json", R"({"time_of_battle": "1"})", {401, 403, 403, 200}},
        {"GET", "/unlisted/x.json", "", {401, 403, 403, 200}},
        {"PUT", "/unlisted/x.json", "1", {401, 403, 403, 200}},
    };
    return rows;
}

// The folder is declared before the service so that it is destroyed after it; the service must not
// outlive its data directory. The strings hold the two users' tokens.
struct Database {
    TemporaryFolder folder{"cloudd-test"};
    std::unique_ptr<CloudService> service;
    std::string ann, bob;
};

// Returns null when the service does not open or the seeding is refused. A creation that brought
// no token leaves an empty string instead, which the caller's length check on Ann's token is there
// to catch.
std::unique_ptr<Database> OpenSeeded() {
    auto database = std::make_unique<Database>();
    database->service = OpenService(database->folder.Path(), DefaultRules());
    if (!database->service) return nullptr;
    CloudService& service = *database->service;
    const auto create = [&service](const std::string& id, const std::string& record) {
        // Each creation needs its own claim, so ClaimIds runs anew as the target is built, before
        // the record is sent. This is also what moves the counter on which the LastUserId rows
        // depend.
        const CloudResponse created =
            service.Handle(MakeRequest("PUT", CreationTarget(id, ClaimIds(service, 1000)), record));
        const auto token = created.headers.find(kTokenHeader);
        return token == created.headers.end() ? "" : token->second;
    };
    database->ann = create("100012", R"({"uuid": "device-ann", "name": "Ann", "push_token": "p-ann"})");
    database->bob = create("100013", R"({"uuid": "device-bob", "name": "Bob"})");
    // One PATCH at the root whose keys are paths, so each entry sets only its own node and leaves
    // the two new user records alone. It takes the operator, since users may not write places such
    // as remote_config or unlisted.
    const std::string rest = R"({
        "fbrecovery/fb-ann/entry-1": {"user_id": "100012"}, "gcrecovery/G:ann/entry-1": {"user_id": "100012"},
        "friends/100012/100013": true, "friend_requests/100012/100013": true,
        "user_requesteds/100012/100013": true, "messages/100012/message-1": {"friend_id": 100013, "time": 5},
        "leaderboards/weekly/100012": {"name": "Ann", "score": 5}, "remote_config": {"time_of_battle": "180"},
        "unlisted/x": 1})";
    if (service.Handle(MakeAuthRequest("PATCH", "/.json", kOperatorToken, rest)).status != 200)
        return nullptr;
    return database;
}

TEST(RuleTableTest, EveryPathFamilyAnswersEachKindOfCaller) {
    for (const Row& row : Rows()) {
        for (int caller = kAnonymous; caller <= kOperator; ++caller) {
            // A fresh database for each caller, not just for each row: the owner's DELETE of a
            // node would otherwise change what the next callers find.
            const std::unique_ptr<Database> database = OpenSeeded();
            ASSERT_NE(database, nullptr);
            ASSERT_EQ(database->ann.size(), 64u);
            std::string body = row.body;
            const size_t me = body.find("{me}");
            // Only the first placeholder is replaced, so a row may hold one at most. The operator
            // also gets Bob's id. The quotes belong to the row: {"friend_id": {me}} becomes the
            // number 100012 for the owner, while "{me}" in quotes becomes a string.
            if (me != std::string::npos) body.replace(me, 4, caller == kOwner ? "100012" : "100013");
            CloudRequest request = MakeRequest(row.method, row.target, body);
            // The anonymous device gets no auth parameter at all, not an empty one; that is the
            // case the 401 column describes.
            if (caller != kAnonymous) {
                request.parameters.emplace("auth", caller == kOwner   ? database->ann
                                                   : caller == kOther ? database->bob
                                                                      : std::string(kOperatorToken));
            }
            const CloudResponse response = database->service->Handle(request);
            // EXPECT lets the remaining pairs run after a mismatch, and the message names the row
            // and the caller, so one run shows every status that a change to the rules has moved.
            EXPECT_EQ(response.status, row.expected[caller])
                << row.method << " " << row.target << " as " << kCallerNames[caller] << ": " << response.body;
        }
    }
}

}  // namespace
}  // namespace sf::cloudd::test
