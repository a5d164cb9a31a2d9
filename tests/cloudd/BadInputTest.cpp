// Malformed requests answer 400/413 with a JSON error and leave the tree as it was.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "CloudTestSupport.h"
#include "base/Log.h"

namespace sf::cloudd::test {
namespace {

// The requests carry no token and run under the open rules, so a refusal comes from the input
// checks and not from missing rights.
TEST(BadInputTest, RefusedRequestsChangeNothing) {
    TemporaryFolder directory{"cloudd-test"};
    const std::unique_ptr<CloudService> service = OpenService(directory.Path(), OpenRules());
    ASSERT_NE(service, nullptr);
    ASSERT_EQ(
        service->Handle(MakeRequest("PUT", "/users/1.json", R"({"name": "Ann", "list": {"a": 1}})")).status,
        200);
    // The whole tree is kept as text and compared once after all cases, so a refused request that
    // wrote even one field is noticed.
    const std::string before = service->Handle(MakeRequest("GET", "/.json")).body;

    const std::string deepBody = std::string(40, '[') + std::string(40, ']');
    // One byte over the key limit. The path below is likewise one level over its own, as the loop
    // runs to kMaxDepth inclusive.
    const std::string longKey(kMaxKeyBytes + 1, 'k');
    std::string deepPath;
    for (size_t i = 0; i <= kMaxDepth; ++i) deepPath += "/d";
    // Path and body that are each within the depth limit but not together.
    std::string twentyDeep = "/users/1", thirtyOneDeep = "/users/1";
    // "/users/1" is two levels and the loops add 18 and 29, giving 20 and 31. With the 13-level
    // body the first reaches 33; a POST below the second adds the generated key and "a", and a
    // PATCH adds "x" and "y", also 33. These rows test something only while kMaxDepth is below 33.
    for (int i = 2; i < 20; ++i) twentyDeep += "/d" + std::to_string(i);
    for (int i = 2; i < 31; ++i) thirtyOneDeep += "/d" + std::to_string(i);
    std::string thirteenDeepBody = "1";
    // Wraps from the inside out, so the value 1 ends up under 13 nested keys.
    for (int i = 0; i < 13; ++i) thirteenDeepBody = "{\"n\": " + thirteenDeepBody + "}";
    struct Case {
        std::string method, target, body;
        int status;
    };
    // Some rows pair a good part with a bad one. The PATCH that sets name to Bob beside
    // "list/../x" must be checked whole before any of it is applied, or the final comparison would
    // find Bob. Another sets "list" to null and writes "list/a" in the same request, which is
    // refused because one path lies inside the other.
    const std::vector<Case> cases = {
        {"PUT", "/users/1.json", "{\"name\": ", 400},
        {"PUT", "/users/1.json", "{\"name\": \"Ann\"} trailing", 400},
        {"PUT", "/users/1.json", "", 400},
        {"PUT", "/users/1.json", "\"\xff\xfe\"", 400},
        {"PUT", "/users/1.json", R"({"bad.key": 1})", 400},
        {"PUT", "/users/1.json", R"({"a": {"$b": 1}})", 400},
        {"PUT", "/users/1.json", R"({"": 1})", 400},
        {"PUT", "/users/1.json", deepBody, 400},
        {"PUT", "/users/../x.json", "1", 400},
        {"PUT", "/users/%2E%2E/x.json", "1", 400},
        {"PUT", "/users/a%00b.json", "1", 400},
        {"PUT", "/users/a%0Ab.json", "1", 400},
        {"PUT", "/users//1.json", "1", 400},
        {"PUT", "/users/" + longKey + ".json", "1", 400},
        {"PUT", deepPath + ".json", "1", 400},
        {"PUT", twentyDeep + ".json", thirteenDeepBody, 400},
        {"PATCH", twentyDeep + ".json", R"({"a/b": )" + thirteenDeepBody + "}", 400},
        {"POST", thirtyOneDeep + ".json", R"({"a": 1})", 400},
        {"PATCH", thirtyOneDeep + ".json", R"({"x/y": 1})", 400},
        {"PUT", "/users/1", "1", 400},
        {"PATCH", "/users/1.json", "[1, 2]", 400},
        {"PATCH", "/users/1.json", R"({"name": "Bob", "list/../x": 1})", 400},
        {"PATCH", "/users/1.json", R"({"list": null, "list/a": 2})", 400},
        {"POST", "/users/1.json?x-http-method-override=TRACE", "{}", 400},
        {"PUT", "/users/1.json", std::string(kMaxBodyBytes + 1, ' '), 413},
        {"GET", "/users.json?orderBy=uuid", "", 400},
        {"GET", "/users.json?orderBy=%22%22", "", 400},
        {"GET", "/users.json?limitToFirst=2", "", 400},
        {"GET", "/users.json?orderBy=%22%24key%22&limitToFirst=-1", "", 400},
        {"GET", "/users.json?orderBy=%22%24key%22&limitToFirst=0", "", 400},
        {"GET", "/users.json?orderBy=%22%24key%22&limitToFirst=1x", "", 400},
        {"GET", "/users.json?orderBy=%22%24key%22&limitToFirst=99999999999999999999999", "", 400},
        {"GET", "/users.json?orderBy=%22%24key%22&limitToFirst=1&limitToLast=1", "", 400},
        {"GET", "/users.json?orderBy=%22%24key%22&startAt=5", "", 400},
        {"GET", "/users.json?orderBy=%22name%22&equalTo=Ann", "", 400},
        {"GET", "/users.json?orderBy=%22name%22&equalTo=%22a%22&startAt=%22b%22", "", 400},
        {"GET", "/users.json?orderBy=%22name%22&startAt=%7B%7D", "", 400},
        {"GET", "/users.json?shallow=yes", "", 400},
        {"GET", "/users.json?print=ugly", "", 400},
        // A bad query on a write is refused before anything is written.
        {"PUT", "/users/1/name.json?print=ugly", "\"Bob\"", 400},
        {"DELETE", "/users/1.json?limitToFirst=x", "", 400},
        {"GET", "/users.json?orderBy=%22%24key%22&limitToFirst=1&shallow=true", "", 400},
        {"PUT", "/getCurrTime", "1", 400},
    };
    for (const Case& c : cases) {
        const CloudResponse response = service->Handle(MakeRequest(c.method, c.target, c.body));
        // Targets are cut to 80 characters in the messages because the long key and deep path rows
        // would flood the output.
        EXPECT_EQ(response.status, c.status) << c.method << " " << c.target.substr(0, 80);
        // Parsing without exceptions turns a body that is not JSON into a discarded value, which
        // then fails the object check for this row and lets the others run.
        const Json error = Json::parse(response.body, nullptr, false);
        EXPECT_TRUE(error.is_object() && error.contains("error")) << c.target.substr(0, 80) << response.body;
    }
    EXPECT_EQ(service->Handle(MakeRequest("GET", "/.json")).body, before);
}

// What the store cannot read back at start is refused at write time, and what is
// stored is read back whole or the start fails naming the row.
TEST(BadInputTest, EveryAcknowledgedWriteIsReadBackAtStart) {
    TemporaryFolder directory{"cloudd-test"};
    std::unique_ptr<CloudService> service = OpenService(directory.Path(), OpenRules());
    ASSERT_NE(service, nullptr);
    std::string path = "", longestKey(kMaxKeyBytes, 'k');
    // Half of the allowed depth goes into the path and half into the body, all with keys of the
    // greatest length, so the stored leaf has about the longest path that the limits permit.
    for (size_t i = 0; i < kMaxDepth / 2; ++i) path += "/" + longestKey;
    std::string body = "\"leaf\"";
    for (size_t i = 0; i < kMaxDepth / 2; ++i) body = "{\"" + longestKey + "\": " + body + "}";
    ASSERT_EQ(service->Handle(MakeRequest("PUT", path + ".json", body)).status, 200);
    // Cutting one key and its slash addresses the parent, so the generated key lands at the level
    // of the last path key and is read back as well.
    ASSERT_EQ(
        service->Handle(MakeRequest("POST", path.substr(0, path.size() - kMaxKeyBytes - 1) + ".json", "1"))
            .status,
        200);
    // One level more than the accepted write must be refused now, not discovered at the next
    // start.
    ASSERT_EQ(service->Handle(MakeRequest("PUT", path + "/one-more.json", body)).status, 400);
    const std::string before = service->Handle(MakeRequest("GET", "/.json")).body;
    // Closes the old service before the new one opens the same folder. Assigning directly would
    // run OpenService while the first still held the database.
    service.reset();
    service = OpenService(directory.Path(), OpenRules());
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->Handle(MakeRequest("GET", "/.json")).body, before);
    service.reset();

    // A row the loader cannot read fails the start loudly instead of vanishing.
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open((directory.Path() / "cloud.sqlite").string().c_str(), &database), SQLITE_OK);
    // Written straight into the table, past the request checks that refuse a dot in a key.
    ASSERT_EQ(sqlite3_exec(database, "INSERT INTO nodes(path, value) VALUES('a/b..c', '1')", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_close(database);
    // The capture must exist before the service is opened, since the error is logged during the
    // start.
    LogCapture log;
    EXPECT_EQ(OpenService(directory.Path(), OpenRules()), nullptr);
    EXPECT_TRUE(log.Contains("a/b..c")) << (log.Errors().empty() ? "" : log.Errors().front());
}

TEST(BadInputTest, RequestTargetsAreDecodedOnce) {
    std::string path;
    QueryParameters parameters;
    // In the path %2F turns into an ordinary slash. In the query a plus sign becomes a space and
    // %25 a single percent sign, which is not decoded a second time. A name without an equals sign
    // is kept with an empty value.
    ParseRequestTarget("/users/a%20b%2Fc.json?orderBy=%22name_search%22&equalTo=%22j%C3%BC+x%25%22&flag&=v",
                       path, parameters);
    EXPECT_EQ(path, "/users/a b/c.json");
    EXPECT_EQ(parameters.find("orderBy")->second, "\"name_search\"");
    EXPECT_EQ(parameters.find("equalTo")->second, "\"j\xC3\xBC x%\"");
    EXPECT_EQ(parameters.find("flag")->second, "");
    // A stray percent sign is kept as it stands.
    ParseRequestTarget("/a%2.json?x=%G1%", path, parameters);
    EXPECT_EQ(path, "/a%2.json");
    EXPECT_EQ(parameters.find("x")->second, "%G1%");
}

}  // namespace
}  // namespace sf::cloudd::test
