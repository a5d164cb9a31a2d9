// The tree's write semantics and the read queries, in process over open rules.
#include <gtest/gtest.h>

#include "CloudTestSupport.h"

namespace sf::cloudd::test {
namespace {

class TreeAndQueryTest : public ::testing::Test {
protected:
    // An index on "score" under "indexed" only, so indexed and scanned answers can be compared.
    void SetUp() override {
        service = OpenService(directory.Path(),
                              OpenRules("\"indexed\": {\".indexOn\": [\"score\", \".value\"]}"), &now);
        ASSERT_NE(service, nullptr);
    }

    CloudResponse Send(std::string method, std::string_view target, std::string body = "") {
        return service->Handle(MakeRequest(std::move(method), target, std::move(body)));
    }
    std::string Get(std::string_view target) { return Send("GET", target).body; }

    TemporaryFolder directory{"cloudd-test"};
    int64_t now = 1'700'000'000'000;
    std::unique_ptr<CloudService> service;
};

TEST_F(TreeAndQueryTest, WritesReplaceMergeAndPruneEmptyParents) {
    EXPECT_EQ(Get("/a/b.json"), "null");
    EXPECT_EQ(Send("PUT", "/a/b.json", R"({"x": 1, "y": {"z": "t"}})").status, 200);
    EXPECT_EQ(Get("/a.json"), R"({"b":{"x":1,"y":{"z":"t"}}})");
    // PATCH merges the given members, null members delete, deeper keys reach inside.
    EXPECT_EQ(Send("PATCH", "/a/b.json", R"({"x": null, "w": true, "y/q": 2})").status, 200);
    EXPECT_EQ(Get("/a/b.json"), R"({"w":true,"y":{"q":2,"z":"t"}})");
    // The POST override form is the same partial update.
    EXPECT_EQ(Send("POST", "/a/b.json?x-http-method-override=PATCH", R"({"w": false})").status, 200);
    EXPECT_EQ(Get("/a/b/w.json"), "false");
    // Writing null or an empty object deletes, and parents left empty vanish.
    EXPECT_EQ(Send("PUT", "/a/b/y.json", "{}").status, 200);
    EXPECT_EQ(Send("DELETE", "/a/b/w.json").status, 200);
    EXPECT_EQ(Get("/a.json"), "null");
    EXPECT_EQ(Get("/.json"), "null");
    // Lists are stored as objects keyed by position.
    Send("PUT", "/list.json", R"([10, null, 30])");
    EXPECT_EQ(Get("/list.json"), R"({"0":10,"2":30})");
}

TEST_F(TreeAndQueryTest, PostKeysAreUniqueAndSortByCreation) {
    std::vector<std::string> names;
    for (int i = 0; i < 5; ++i) {
        if (i == 3) now -= 10'000;  // a clock that steps back still yields a greater key
        const CloudResponse response =
            Send("POST", "/messages/7.json", R"({"time": )" + std::to_string(i) + "}");
        ASSERT_EQ(response.status, 200);
        const Json answer = Json::parse(response.body);
        names.push_back(answer.at("name").get<std::string>());
    }
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
    const Json stored = Json::parse(Get("/messages/7.json"));
    std::vector<std::string> storedKeys;
    for (const auto& [key, value] : stored.items()) storedKeys.push_back(key);
    EXPECT_EQ(storedKeys, names);
}

TEST_F(TreeAndQueryTest, KeyOrderPutsIntegerKeysFirstNumerically) {
    Send("PUT", "/users.json", R"({"b": 1, "100": 1, "9": 1, "-3": 1, "012": 1, "a": 1})");
    EXPECT_EQ(Get("/users.json?orderBy=%22%24key%22"), R"({"-3":1,"9":1,"100":1,"012":1,"a":1,"b":1})");
    EXPECT_EQ(Get("/users.json?orderBy=%22%24key%22&limitToLast=2"), R"({"a":1,"b":1})");
    EXPECT_EQ(Get("/users.json?orderBy=%22%24key%22&limitToFirst=2"), R"({"-3":1,"9":1})");
    EXPECT_EQ(Get("/users.json?orderBy=%22%24key%22&startAt=%2210%22&endAt=%22a%22"),
              R"({"100":1,"012":1,"a":1})");
    EXPECT_EQ(Get("/users.json?orderBy=%22%24key%22&equalTo=%229%22"), R"({"9":1})");
    EXPECT_EQ(Get("/users.json?orderBy=%22%24key%22&startAt=%229%22&endAt=%22100%22"), R"({"9":1,"100":1})");
    EXPECT_EQ(Get("/users.json?orderBy=%22%24key%22&startAt=%22b%22&endAt=%22a%22"), "{}");
}

// Children ordered by a child value of mixed types: null, false, true, numbers, strings, objects,
// ties broken by key; the indexed node and a scanned one must answer alike.
TEST_F(TreeAndQueryTest, ChildOrderFollowsTypeRankAndMatchesTheIndex) {
    const std::string children = R"({
        "k1": {"score": "b"}, "k2": {"score": 3}, "k3": {"score": true}, "k4": {"other": 1},
        "k5": {"score": {"deep": 1}}, "k6": {"score": false}, "k7": {"score": -1.5}, "k8": {"score": "a"},
        "k9": {"score": 3}})";
    Send("PUT", "/indexed.json", children);
    Send("PUT", "/scanned.json", children);
    struct Case {
        std::string query;
        std::vector<std::string> keys;
    };
    const std::vector<Case> cases = {
        {"", {"k4", "k6", "k3", "k7", "k2", "k9", "k8", "k1", "k5"}},
        {"&limitToFirst=3", {"k4", "k6", "k3"}},
        {"&limitToLast=2", {"k1", "k5"}},
        {"&startAt=0", {"k2", "k9", "k8", "k1", "k5"}},
        {"&startAt=0&endAt=3", {"k2", "k9"}},
        {"&endAt=true", {"k4", "k6", "k3"}},
        {"&equalTo=3", {"k2", "k9"}},
        {"&equalTo=3&limitToLast=1", {"k9"}},
        {"&equalTo=%22a%22", {"k8"}},
        {"&startAt=%22a%22&limitToFirst=2", {"k8", "k1"}},
        {"&equalTo=null", {"k4"}},
        {"&equalTo=7", {}},
        {"&startAt=%22b%22&endAt=3", {}},
        {"&startAt=false&endAt=false", {"k6"}},
    };
    for (const std::string node : {"indexed", "scanned"}) {
        for (const Case& c : cases) {
            const CloudResponse response = Send("GET", "/" + node + ".json?orderBy=%22score%22" + c.query);
            ASSERT_EQ(response.status, 200) << node << c.query << response.body;
            // The answer is an object; the order is the query's, so compare membership.
            const Json answer = Json::parse(response.body);
            std::vector<std::string> keys;
            for (const auto& [key, value] : answer.items()) keys.push_back(key);
            std::vector<std::string> expected = c.keys;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(keys, expected) << node << c.query;
        }
    }
    // The index follows later writes.
    Send("PATCH", "/indexed/k4.json", R"({"score": 100})");
    Send("DELETE", "/indexed/k2.json");
    EXPECT_EQ(Get("/indexed.json?orderBy=%22score%22&startAt=3&endAt=100"),
              R"({"k4":{"other":1,"score":100},"k9":{"score":3}})");
}

TEST_F(TreeAndQueryTest, ValueOrderShallowAndPrint) {
    Send("PUT", "/indexed.json", R"({"a": 5, "b": 1, "c": "x", "d": 3})");
    EXPECT_EQ(Get("/indexed.json?orderBy=%22%24value%22&limitToFirst=2"), R"({"b":1,"d":3})");
    EXPECT_EQ(Get("/indexed.json?orderBy=%22%24value%22&startAt=4"), R"({"a":5,"c":"x"})");
    EXPECT_EQ(Get("/indexed.json?shallow=true"), R"({"a":true,"b":true,"c":true,"d":true})");
    EXPECT_EQ(Get("/indexed/a.json?shallow=true"), "5");
    EXPECT_EQ(Get("/indexed/b.json?print=pretty"), "1");
    EXPECT_EQ(Get("/indexed.json?orderBy=%22%24key%22&limitToFirst=1&print=pretty"), "{\n  \"a\": 5\n}");
    const CloudResponse silent = Send("PUT", "/indexed/e.json?print=silent", "9");
    EXPECT_EQ(silent.status, 204);
    EXPECT_EQ(silent.body, "");
    EXPECT_EQ(Get("/indexed/e.json"), "9");
    // A query of a missing or primitive node keeps nothing.
    EXPECT_EQ(Get("/nothing.json?orderBy=%22%24key%22"), "{}");
}

TEST_F(TreeAndQueryTest, ServerTimeIsWholeSecondsFromYearOne) {
    now = 1'000'999;  // 1000.999 s after 1970
    const CloudResponse response = Send("GET", "/getCurrTime");
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, std::to_string(62135596800 + 1000));
}

TEST_F(TreeAndQueryTest, WritesSurviveReopening) {
    Send("PUT", "/users/12.json", R"({"name": "Ann", "coin": 100, "deep": {"a": {"b": 1}}})");
    Send("PUT", "/users/12/deep.json", R"("flat")");
    Send("POST", "/messages/12.json", R"({"time": 5})");
    Send("DELETE", "/users/12/coin.json");
    // Every change of shape: primitive under a primitive, object over primitive, smaller object over object.
    Send("PUT", "/shape/a.json", "5");
    Send("PUT", "/shape/a/b/c.json", "1");
    Send("PUT", "/shape/p.json", "\"text\"");
    Send("PUT", "/shape/p.json", R"({"x": 1, "y": 2})");
    Send("PUT", "/shape/p.json", R"({"y": 3})");
    Send("PATCH", "/shape.json", R"({"q": 1, "q2": {"r": 1}})");
    Send("PATCH", "/shape.json", R"({"q": 2, "q2": null})");
    Send("PUT", "/shape/z.json", "1");
    Send("PUT", "/shape/z.json", "null");
    EXPECT_EQ(Get("/shape.json"), R"({"a":{"b":{"c":1}},"p":{"y":3},"q":2})");
    // A primitive several levels above the written node, or one level above below an
    // object: its stored row must go, or deleting the new node would bring it back.
    Send("PUT", "/deeper/k.json", "1");
    Send("PUT", "/deeper/k/l/m/n.json", R"({"o": 2})");
    Send("PUT", "/deeper/s.json", R"({"t": "u", "x": 1})");
    Send("PATCH", "/deeper.json", R"({"s/t/v": 3, "s/w": 4})");
    EXPECT_EQ(Get("/deeper.json"), R"({"k":{"l":{"m":{"n":{"o":2}}}},"s":{"t":{"v":3},"w":4,"x":1}})");
    Send("DELETE", "/deeper/k/l.json");
    Send("DELETE", "/deeper/s/t.json");
    EXPECT_EQ(Get("/deeper.json"), R"({"s":{"w":4,"x":1}})");
    const std::string before = Get("/.json");
    service.reset();
    service = OpenService(directory.Path(), OpenRules(), &now);
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(Get("/.json"), before);
    EXPECT_EQ(Get("/users/12.json"), R"({"deep":"flat","name":"Ann"})");
}

}  // namespace
}  // namespace sf::cloudd::test
