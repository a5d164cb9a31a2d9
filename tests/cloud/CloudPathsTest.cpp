/*
 * Pins the exact addresses CloudPaths builds and the way the CloudJson helpers read the text that
 * comes back. Addresses are compared as whole strings, so parameter order, quoting and escaping
 * all count. The JSON tests separate three questions: whether a body holds data, whether it is an
 * object, and what integer a member or a bare text stands for.
 */
#include <gtest/gtest.h>

#include "cloud/CloudJson.h"
#include "cloud/CloudPaths.h"

namespace sf {
namespace {

const std::string kRoot = "https://db.example.test/";

TEST(CloudPaths, AddressesMatchTheCatalogue) {
    const CloudPaths paths(kRoot);
    // The expected side omits the root, which the loop adds. Quotes around the orderBy key stay
    // raw, while those around an equalTo value are %22. The startAt time has no quotes because it
    // is compared as a number. In ids ":" becomes %3A, but "-" and "_" stay as they are.
    const std::pair<std::string, std::string> table[] = {
        {paths.UserCheck("dev-1"),
         "users.json?orderBy=\"uuid\"&equalTo=%22dev-1%22&limitToFirst=1&print=pretty"},
        {paths.UsersByName("bob"), "users.json?orderBy=\"name_search\"&equalTo=%22bob%22&limitToFirst=20"},
        {paths.TopUsers(), "users.json?orderBy=\"$key\"&limitToLast=20"},
        {paths.LastUserId(), "LastUserId.json"},
        {paths.User("1205"), "users/1205.json"},
        {paths.UserUpdate("1205"), "users/1205.json?x-http-method-override=PATCH"},
        {paths.UserMember("1205", "last_login"), "users/1205/last_login.json"},
        {paths.BlackListEntry("1205"), "BlackList/1205.json"},
        {paths.FbRecovery("fb9"), "fbrecovery/fb9.json"},
        {paths.FbRecoveryList("fb9"), "fbrecovery/fb9.json?orderBy=\"$key\"&limitToFirst=20"},
        {paths.GcRecoveryList("G:1"), "gcrecovery/G%3A1.json?orderBy=\"$key\"&limitToFirst=20"},
        {paths.Friend("1", "2"), "friends/1/2.json"},
        {paths.FriendList("1"), "friends/1.json?orderBy=\"$key\"&limitToLast=100"},
        {paths.FriendRequest("2", "1"), "friend_requests/2/1.json"},
        {paths.FriendRequestList("1"), "friend_requests/1.json?orderBy=\"$key\"&limitToLast=30"},
        {paths.UserRequested("1", "2"), "user_requesteds/1/2.json"},
        {paths.UserRequestedList("1"), "user_requesteds/1.json?orderBy=\"$key\"&limitToLast=100"},
        {paths.Messages("2"), "messages/2.json"},
        {paths.MessagesSince("1", 63900000000),
         "messages/1.json?orderBy=\"time\"&startAt=63900000000&limitToLast=20"},
        {paths.Message("1", "-Nabc_1"), "messages/1/-Nabc_1.json"},
    };
    for (const auto& [address, expected] : table) EXPECT_EQ(address, kRoot + expected);
}

TEST(CloudPaths, DataInPathsAndQueriesIsEncoded) {
    const CloudPaths paths("http://127.0.0.1:9/");
    // A user id cannot climb out of its node, and a name cannot end its JSON string or add parameters.
    EXPECT_EQ(paths.User("../LastUserId"), "http://127.0.0.1:9/users/..%2FLastUserId.json");
    // Two escapings apply in order. JSON first turns the quote into \" and the backslash into \\,
    // then percent-encoding gives %5C%22 and %5C%5C. The space, "&" and "=" become %20, %26 and
    // %3D, so they stay inside the value.
    EXPECT_EQ(paths.UsersByName("a\"b\\c &x=1"),
              "http://127.0.0.1:9/users.json?orderBy=\"name_search\"&equalTo=%22a%5C%22b%5C%5Cc%20%26x%3D1%22"
              "&limitToFirst=20");
    EXPECT_EQ(
        paths.UsersByName("émile"),
        "http://127.0.0.1:9/users.json?orderBy=\"name_search\"&equalTo=%22%C3%A9mile%22&limitToFirst=20");
    // A root without its final "/" still gives well-formed addresses.
    EXPECT_EQ(CloudPaths("http://h:1").LastUserId(), "http://h:1/LastUserId.json");
}

TEST(CloudJson, NoDataAndObjects) {
    // Surrounding blanks are ignored, and an empty object counts as no data just like null.
    for (const char* none : {"", "  ", "null", "{}", "{ }", " null\n"}) EXPECT_TRUE(IsNoData(none)) << none;
    // False, zero and an empty array are real values; only null, blank text and an empty object
    // mean nothing is there.
    for (const char* some : {"false", "0", "\"x\"", "{\"a\":1}", "[]"}) EXPECT_FALSE(IsNoData(some)) << some;
    // An array, a cut-off object and a bare value all give an empty result, so callers can test
    // the result before using it.
    EXPECT_FALSE(ParseCloudObject("[1,2]"));
    EXPECT_FALSE(ParseCloudObject("{\"a\":"));
    EXPECT_FALSE(ParseCloudObject("true"));
    const auto object = ParseCloudObject("{\n  \"7\" : {\"name\" : \"x\"}\n}");
    ASSERT_TRUE(object);
    EXPECT_EQ(object->begin().key(), "7");
}

TEST(CloudJson, IntegersAreReadByTheirDecimalText) {
    const CloudJson record = CloudJson::parse(
        R"({"i":12,"f":2.5,"g":3.5,"s":"41","bad":"4x","neg":-3,"b":true,"big":9007199254740993})");
    EXPECT_EQ(ReadCloudInteger(record, "i", 0), 12);
    // Exact halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(ReadCloudInteger(record, "f", 0), 2);  // halves to even
    EXPECT_EQ(ReadCloudInteger(record, "g", 0), 4);
    EXPECT_EQ(ReadCloudInteger(record, "s", 0), 41);
    // The fallback of 5 differs from the 4 that reading just the leading digit would give, so a
    // partial parse would be noticed.
    EXPECT_EQ(ReadCloudInteger(record, "bad", 5), 5);
    EXPECT_EQ(ReadCloudInteger(record, "neg", 0), -3);
    // A boolean is not taken as 1; the fallback comes back.
    EXPECT_EQ(ReadCloudInteger(record, "b", 9), 9);
    EXPECT_EQ(ReadCloudInteger(record, "missing", 100), 100);
    // This is 2^53 + 1, which a double cannot hold. A detour through floating point would end in
    // 992 instead of 993.
    EXPECT_EQ(ReadCloudInteger(record, "big", 0), 9007199254740993);
    EXPECT_EQ(ParseDecimalInteger(" 1700000000\n"), 1700000000);
    // Stricter than ReadCloudInteger: a fraction is refused rather than rounded, and JSON quotes
    // around the digits are not stripped.
    EXPECT_FALSE(ParseDecimalInteger("12.5"));
    EXPECT_FALSE(ParseDecimalInteger("\"12\""));
}

}  // namespace
}  // namespace sf
