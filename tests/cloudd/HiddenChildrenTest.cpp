// Children hidden from a reader (another user's "uuid" and "push_token") are taken
// out before a query looks at the node: no ordering, bound, limit or shallow
// listing may tell a hidden value from an absent one.
#include <gtest/gtest.h>

#include <random>

#include "CloudTestSupport.h"

namespace sf::cloudd::test {
namespace {

// %22 is a percent-encoded double quote, so Quoted("3f") sends the JSON string "3f" as a query
// value. The text itself is not encoded and must hold only characters that may stand in a query.
std::string Quoted(const std::string& text) { return "%22" + text + "%22"; }

// The token in ann belongs to record 100011, so AsAnn reads that record as its owner and the other
// records as another user. The folder is declared before the service, so the service is destroyed
// first.
class HiddenChildrenTest : public ::testing::Test {
protected:
    void SetUp() override {
        service = OpenService(directory.Path(), DefaultRules());
        ASSERT_NE(service, nullptr);
        // The operator's creation of a record hands its token like a device's.
        const CloudResponse created = service->Handle(
            MakeAuthRequest("PUT", "/users/100011.json", kOperatorToken, R"({"name": "ann", "level": 1})"));
        ASSERT_EQ(created.status, 200);
        ann = created.headers.at(kTokenHeader);
    }
    CloudResponse AsAnn(std::string_view target) {
        return service->Handle(MakeAuthRequest("GET", target, ann));
    }

    TemporaryFolder directory{"cloudd-test"};
    std::unique_ptr<CloudService> service;
    std::string ann;
};

// The attack: bounds on "$value" with limitToLast=1 over another user's record answer
// "{}" exactly when the last value below the guess is the hidden "uuid", one bit a query.
TEST_F(HiddenChildrenTest, RangeQueriesOnAnotherRecordDoNotRevealItsDeviceId) {
    const std::string uuid = "3f9a0c27d41e4b8896e0a5b7c2d1f064";
    // The values are chosen for their order as strings: " bob" starts with a space and sorts below
    // every hex digit, while "zz-push" sorts above them all. Between the hidden uuid and the
    // lowest bound there is thus one visible string.
    const CloudResponse created = service->Handle(MakeAuthRequest(
        "PUT", "/users/100012.json", kOperatorToken,
        R"({"name": " bob", "level": 1, "uuid": ")" + uuid + R"(", "push_token": "zz-push"})"));
    ASSERT_EQ(created.status, 200);
    // If the limit ran before the hiding, a guess at or above the uuid would keep the uuid as the
    // last value, then drop it and answer "{}". With hidden children taken out first, " bob" is
    // kept for each guess and this is false throughout.
    const auto isAtMost = [this](const std::string& guess) {
        const CloudResponse answer =
            AsAnn("/users/100012.json?orderBy=%22%24value%22&startAt=%22%22&endAt=" + Quoted(guess) +
                  "&limitToLast=1");
        EXPECT_EQ(answer.status, 200);
        return answer.body == "{}";  // the hidden child was the one kept
    };
    std::string recovered;
    const std::string digits = "0123456789abcdef";
    for (size_t position = 0; position < uuid.size(); ++position) {
        // A binary search, four queries for each digit. "~" sorts above the hex digits, so the
        // bound "3~" holds every string that starts with 3. For a first digit 3 a telling answer
        // would go 7 yes, 3 yes, 1 no, 2 no, and end at 3.
        size_t low = 0, high = digits.size() - 1;  // the digit is the least one whose "d~" bound holds uuid
        while (low < high) {
            const size_t middle = (low + high) / 2;
            if (isAtMost(recovered + digits[middle] + "~"))
                high = middle;
            else
                low = middle + 1;
        }
        recovered += digits[low];
    }
    // When all answers are false, low climbs 8, 12, 14, 15 at each position, so the search ends
    // with a row of "f" that has nothing to do with the uuid.
    EXPECT_NE(recovered, uuid);
    const CloudResponse lookup =
        service->Handle(MakeRequest("GET", "/users.json?orderBy=%22uuid%22&equalTo=" + Quoted(recovered) +
                                               "&limitToFirst=1&print=pretty"));
    EXPECT_EQ(lookup.headers.count(kTokenHeader), 0u);
    // Every form answers as if the hidden children were absent.
    EXPECT_EQ(AsAnn("/users/100012.json?orderBy=%22%24value%22&limitToLast=1").body, R"({"name":" bob"})");
    // By key, push_token and uuid both sort after name, so a limit applied before the hiding would
    // have kept uuid and not name.
    EXPECT_EQ(AsAnn("/users/100012.json?orderBy=%22%24key%22&limitToLast=1").body, R"({"name":" bob"})");
    // The only keys from "p" on are the two hidden ones, so nothing is left to answer.
    EXPECT_EQ(AsAnn("/users/100012.json?orderBy=%22%24key%22&startAt=%22p%22").body, "{}");
    EXPECT_EQ(AsAnn("/users/100012.json?orderBy=%22%24value%22&equalTo=" + Quoted(uuid)).body, "{}");
    EXPECT_EQ(AsAnn("/users/100012.json?shallow=true").body, R"({"level":true,"name":true})");
    // A record with hidden children only reads as absent.
    service->Handle(
        MakeAuthRequest("PUT", "/users/100013.json", kOperatorToken, R"({"uuid": "only-a-device-id"})"));
    EXPECT_EQ(AsAnn("/users/100013.json").body, "null");
    EXPECT_EQ(AsAnn("/users/100013.json?shallow=true").body, "null");
    // 100013 is the last key but has no visible child. Were it counted, it would take one of the
    // two places and 100011 would be missing.
    const Json top = Json::parse(AsAnn("/users.json?orderBy=%22%24key%22&limitToLast=2").body);
    EXPECT_EQ(top, Json::parse(
                       R"({"100011": {"name": "ann", "level": 1}, "100012": {"name": " bob", "level": 1}})"));
    EXPECT_FALSE(Json::parse(AsAnn("/users.json?shallow=true").body).contains("100013"));
}

// For random trees and random queries, another user's answer is the answer on the same
// tree with the hidden children deleted.
TEST_F(HiddenChildrenTest, AnswersEqualThoseOfTheTreeWithoutHiddenChildren) {
    TemporaryFolder strippedDirectory{"cloudd-test"};
    // The reference service has its own folder and holds the trees with the hidden children
    // already removed. It is asked as the operator, so its answers do not depend on hiding.
    const std::unique_ptr<CloudService> stripped = OpenService(strippedDirectory.Path(), DefaultRules());
    ASSERT_NE(stripped, nullptr);
    // A fixed seed gives the same sequence of numbers on each run, so a failing round can be met
    // again.
    std::mt19937 random(20261224);
    const auto pick = [&random](const std::vector<std::string>& options) {
        return options[random() % options.size()];
    };
    const std::vector<std::string> texts = {"", "a", "b", "ann", "m", "zz", "3f", "9"};
    // The lambda receives itself as self because it cannot name itself while being defined.
    // Objects are drawn only at depth 1; at depth 2 the choice has four cases, all scalars, which
    // ends the recursion.
    const auto randomValue = [&](int depth, auto& self) -> Json {
        switch (random() % (depth > 1 ? 4 : 5)) {
            case 0:
                return pick(texts);
            case 1:
                return static_cast<int>(random() % 5);
            case 2:
                return random() % 2 == 0;
            case 3:
                return static_cast<double>(random() % 7) / 2;
            default: {
                Json object = Json::object();
                const int members = 1 + random() % 3;
                // A "uuid" may also turn up one level deeper, where it is an ordinary child: only
                // the one directly under a user record is erased below. A key drawn twice
                // overwrites the first, so an object can have fewer children than members.
                for (int i = 0; i < members; ++i) object[pick({"a", "b", "uuid"})] = self(depth + 1, self);
                return object;
            }
        }
    };
    const std::vector<std::string> ids = {"100011", "100012", "100013", "100014"};
    const std::vector<std::string> members = {"uuid", "push_token", "name", "level", "a", "b"};
    const std::vector<std::string> orders = {
        "",        "%22%24key%22", "%22%24value%22", "%22name%22", "%22level%22",
        "%22a%22", "%22a%2Fb%22",  "%22uuid%22"};
    const std::vector<std::string> bounds = {"%22%22",  "%22a%22", "%22m%22", "%22zz%22",
                                             "%22~%22", "0",       "2",       "1.5",
                                             "true",    "false",   "null",    "%22100012%22"};
    size_t compared = 0;
    for (int round = 0; round < 120; ++round) {
        Json users = Json::object(), withoutHidden = Json::object();
        for (const std::string& id : ids) {
            if (random() % 5 == 0) continue;
            Json record = Json::object();
            const int count = random() % 5;
            for (int i = 0; i < count; ++i) record[pick(members)] = randomValue(1, randomValue);
            if (record.empty()) continue;
            users[id] = record;
            // 100011 is the reader's own record, so its uuid and push_token stay in both trees.
            if (id != "100011") {
                record.erase("uuid");
                record.erase("push_token");
            }
            // A record made only of hidden children disappears from the reference tree, which
            // requires the service to answer as if the whole user were absent.
            if (!record.empty()) withoutHidden[id] = record;
        }
        const std::pair<CloudService*, const Json*> writes[] = {{service.get(), &users},
                                                                {stripped.get(), &withoutHidden}};
        // The PUT replaces all of /users, so nothing from the round before remains on either side.
        for (const auto& [target, tree] : writes) {
            const CloudRequest put = MakeAuthRequest("PUT", "/users.json", kOperatorToken, DumpJson(*tree));
            ASSERT_EQ(target->Handle(put).status, 200);
        }
        for (int q = 0; q < 40; ++q) {
            std::string target = "/users";
            // About a third of the queries go to the whole list, and a member can follow /users
            // directly, which names a user that does not exist.
            if (random() % 3 != 0) target += "/" + pick(ids);
            if (random() % 6 == 0) target += "/" + pick(members);
            target += ".json";
            std::string query;
            const std::string order = pick(orders);
            if (order.empty()) {
                if (random() % 2 == 0) query = "shallow=true";
            } else {
                query = "orderBy=" + order;
                // Ordering by key is given string bounds only, since keys are strings; the other
                // orders also get numbers, booleans and null.
                const bool isKey = order == "%22%24key%22";
                const auto bound = [&] {
                    return isKey ? pick({"%22%22", "%22a%22", "%22uuid%22", "%22push%22", "%22100012%22"})
                                 : pick(bounds);
                };
                if (random() % 4 == 0) {
                    query += "&equalTo=" + bound();
                } else {
                    if (random() % 2 == 0) query += "&startAt=" + bound();
                    if (random() % 2 == 0) query += "&endAt=" + bound();
                }
                if (random() % 2 == 0)
                    query += std::string(random() % 2 ? "&limitToFirst=" : "&limitToLast=") +
                             std::to_string(1 + random() % 3);
            }
            const std::string request = target + (query.empty() ? "" : "?" + query);
            const CloudResponse seen = AsAnn(request);
            if (seen.status == 403) continue;  // refused whatever the tree holds
            ASSERT_EQ(seen.status, 200) << request << seen.body;
            const CloudResponse expected = stripped->Handle(MakeAuthRequest("GET", request, kOperatorToken));
            ASSERT_EQ(seen.body, expected.body) << request << "\ntree: " << DumpJson(users);
            ++compared;
        }
    }
    // Refused queries are skipped, so this guards against a run that compares little: more than
    // 2000 of the 4800 queries (120 rounds of 40) must reach the comparison.
    EXPECT_GT(compared, 2000u);
}

}  // namespace
}  // namespace sf::cloudd::test
