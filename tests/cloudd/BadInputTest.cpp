// Malformed requests answer 400/413 with a JSON error and leave the tree as it was.
#include <gtest/gtest.h>

#include "CloudTestSupport.h"

namespace sf::cloudd::test {
namespace {

TEST(BadInputTest, RefusedRequestsChangeNothing) {
    TemporaryFolder directory{"cloudd-test"};
    const std::unique_ptr<CloudService> service = OpenService(directory.Path(), OpenRules());
    ASSERT_NE(service, nullptr);
    ASSERT_EQ(
        service->Handle(MakeRequest("PUT", "/users/1.json", R"({"name": "Ann", "list": {"a": 1}})")).status,
        200);
    const std::string before = service->Handle(MakeRequest("GET", "/.json")).body;

    const std::string deepBody = std::string(40, '[') + std::string(40, ']');
    const std::string longKey(kMaxKeyBytes + 1, 'k');
    std::string deepPath;
    for (size_t i = 0; i <= kMaxDepth; ++i) deepPath += "/d";
    struct Case {
        std::string method, target, body;
        int status;
    };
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
        EXPECT_EQ(response.status, c.status) << c.method << " " << c.target.substr(0, 80);
        const Json error = Json::parse(response.body, nullptr, false);
        EXPECT_TRUE(error.is_object() && error.contains("error")) << c.target.substr(0, 80) << response.body;
    }
    EXPECT_EQ(service->Handle(MakeRequest("GET", "/.json")).body, before);
}

TEST(BadInputTest, RequestTargetsAreDecodedOnce) {
    std::string path;
    QueryParameters parameters;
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
