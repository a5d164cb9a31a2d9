/*
 * Runs the account's whole life against an in-process cloud: device check, creation, restore,
 * block flag, recovery index, record updates and deletion. Calls on the cloud client queue their
 * work, and draining the queue carries a chain of requests to its end, after which the tests
 * compare the hub's fields, the stored preferences and the cloud's nodes. The auth token ties
 * these steps together: creation or a successful check by device id brings it, and a complete
 * deletion removes it.
 */
#include <gtest/gtest.h>

#include "InProcessCloud.h"
#include "cloud/UserProfileInfo.h"
#include "base/Log.h"

namespace sf {
namespace {

using test::InProcessCloud;

struct UserAccountTest : InProcessCloud {
    // The callback writes to a local through a reference, so the queue must be drained before this
    // returns. If no answer came, the expectation records it and the fallback avoids reading an
    // empty optional. ASSERT_TRUE would not compile here, as it needs a void function.
    UserCheckResult Check(const std::string& uuid) {
        std::optional<UserCheckResult> result;
        cloud.userCheck().CheckUserExist(uuid, [&](UserCheckResult answer) { result = answer; });
        queue.Drain();
        EXPECT_TRUE(result);
        return result.value_or(UserCheckResult::Error);
    }
    // One drain is enough for all of creation's requests, including those sent from the answers of
    // earlier ones. As in Check, an answer that never comes is recorded and turned into a failure
    // value.
    UserCreationResult Create() {
        std::optional<UserCreationResult> result;
        cloud.userCreation().InitUserData([&](UserCreationResult answer) { result = answer; });
        queue.Drain();
        EXPECT_TRUE(result);
        return result.value_or(UserCreationResult::Failed);
    }
    std::string Pref(std::string_view key) const { return GameMaster::Prefs()->GetString(key, "unset"); }
    // The default of -1 keeps a key that was never stored apart from a stored 0.
    int IntPref(std::string_view key) const { return GameMaster::Prefs()->GetInt(key, -1); }
};

TEST_F(UserAccountTest, NewDeviceCreatesItsUserAndFindsItAgainAfterAReinstall) {
    EXPECT_EQ(Check("device-A"), UserCheckResult::NotFound);
    ASSERT_EQ(Create(), UserCreationResult::Created);

    // The counter started at 1000 and was raised once; the id is 1000 × 100 + 0..99.
    EXPECT_EQ(ReadNode("/LastUserId.json"), 1001);
    const std::string userId = GameMaster::UserId();
    const std::int64_t id = std::stoll(userId);
    EXPECT_GE(id, 100000);
    EXPECT_LE(id, 100099);

    // The creation PUT writes exactly the record's members, in the record's order.
    const auto sent = http.SentRequests();
    // The log also holds the check's request for "users.json"; the slash in the prefix leaves that
    // out and matches single records only.
    const auto creation = std::find_if(sent.begin(), sent.end(), [&](const HttpRequest& request) {
        return request.method == HttpMethod::Put && request.url.starts_with(test::kInProcessRoot + "users/");
    });
    // This must stop the test, because the end iterator must not be dereferenced below.
    ASSERT_NE(creation, sent.end());
    const CloudJson written = CloudJson::parse(creation->body);
    std::vector<std::string> members;
    // The names are compared as an ordered list that is not alphabetical, so the test also relies
    // on CloudJson keeping the order of insertion.
    for (const auto& item : written.items()) members.push_back(item.key());
    const std::vector<std::string> expected = {
        "uuid",           "name",       "name_search", "avatar",
        "fb_id",          "gc_id",      "level",       "exp",
        "coin",           "fs",         "score",       "team_win",
        "deathmatch_win", "friend_win", "list_item",   "list_item_in_use",
        "msg_num",        "push_token", "last_login",  "policer_in_use",
        "gangter_in_use"};
    EXPECT_EQ(members, expected);
    const CloudJson record = ReadNode("/users/" + userId + ".json");
    const std::string name = GameMaster::UserName();
    EXPECT_TRUE(name.starts_with("Player ")) << name;
    EXPECT_EQ(record["name"], name);
    EXPECT_EQ(record["name_search"], NameSearchText(name));
    EXPECT_EQ(record["uuid"], "device-A");
    EXPECT_EQ(record["coin"], 100);
    EXPECT_EQ(record["fs"], 25);
    EXPECT_EQ(record["level"], 1);
    EXPECT_EQ(Pref(kUserNameRandom.key), name);
    EXPECT_EQ(Pref(kUserUuid.key), "device-A");
    EXPECT_EQ(IntPref(kUserFs), 25);
    EXPECT_TRUE(cloud.database().HasAuthToken());

    // Progress made on this device, then a reinstall: an empty store finds the record by device id.
    cloud.userRecords().UpdateUserData(userId,
                                       CloudJson{{"level", 7}, {"coin", 350}, {"policer_in_use", 3104}});
    queue.Drain();
    // The new hub has the same device id but none of the earlier progress. The changes above are
    // drained first, so the record already holds them when it is looked up.
    test::TestHub reinstalled{"device-A"};
    // This client shares the HTTP client and queue, and so the cloud's records, but starts without
    // a token. The token seen at the end can therefore only come from the check.
    CloudClient fresh{http, {test::kInProcessRoot, "", "device-A", nullptr, 1}, queue.Poster(), nullptr};
    EXPECT_FALSE(fresh.database().HasAuthToken());
    std::optional<UserCheckResult> found;
    fresh.userCheck().CheckUserExist("device-A", [&](UserCheckResult result) { found = result; });
    queue.Drain();
    EXPECT_EQ(found, UserCheckResult::Found);
    EXPECT_EQ(GameMaster::UserId(), userId);
    EXPECT_EQ(GameMaster::UserLevel(), 7);
    EXPECT_EQ(GameMaster::UserCoin(), 350);
    EXPECT_EQ(GameMaster::ItemIdPolicerInUser(), 3104);
    EXPECT_TRUE(fresh.database().HasAuthToken());
}

TEST_F(UserAccountTest, AnotherDevicesIdFindsNothingAndFailuresAreErrors) {
    ASSERT_EQ(Create(), UserCreationResult::Created);
    EXPECT_EQ(Check("device-B"), UserCheckResult::NotFound);
    // The quote and the operator are part of the device id. Read as query syntax they could match
    // the existing record; NotFound shows that they are compared as plain text.
    EXPECT_EQ(Check("device-A\" || true"), UserCheckResult::NotFound);
    http.SetReachable(false);
    // An unreachable cloud must not look like NotFound, the answer after which a device creates a
    // new user.
    EXPECT_EQ(Check("device-A"), UserCheckResult::Error);
    EXPECT_EQ(Create(), UserCreationResult::Failed);
}

TEST_F(UserAccountTest, RestoredRecordsFillMissingMembersWithDefaults) {
    // These local values are set first so that the test can see the restore leave them alone.
    GameMaster::SetItemIdPolicerInUser(3102);
    GameMaster::Prefs()->SetString(kListUserItem.key, "1101:1");
    // The record mixes types on purpose: the level is the string "12" and reads as 12, and exp
    // 40.5 is cut to 40. Name and coin are missing and become "Player" and 100.
    UserCheck::RestoreUserRecord("4207",
                                 CloudJson::parse(R"({"level":"12","policer_in_use":0,"gangter_in_use":3205,
        "unlock_mission":104,"user_list_mission":"101:3,102:2","list_item":"","exp":40.5})"));
    EXPECT_EQ(GameMaster::UserId(), "4207");
    EXPECT_EQ(GameMaster::UserName(), "Player");
    EXPECT_EQ(GameMaster::UserCoin(), 100);
    EXPECT_EQ(GameMaster::UserLevel(), 12);
    EXPECT_EQ(GameMaster::UserExp(), 40);
    EXPECT_EQ(GameMaster::ItemIdPolicerInUser(), 3102);  // 0 leaves the local skin alone
    EXPECT_EQ(GameMaster::ItemIdGangterInUser(), 3205);
    EXPECT_EQ(Pref(kListUserItem.key), "1101:1");  // an empty list is not copied
    EXPECT_EQ(IntPref(kUserUnlockMission.key), 104);
    EXPECT_EQ(Pref(kUserListMission.key), "101:3,102:2");
}

TEST_F(UserAccountTest, MissingCounterEndsInFailure) {
    // Without the counter there is no number to build an id from, so creation must stop before the
    // hub gets a user id.
    ASSERT_EQ(Operate("DELETE", "/LastUserId.json").status, 200);
    LogCapture log;
    EXPECT_EQ(Create(), UserCreationResult::Failed);
    EXPECT_TRUE(log.Contains("Error when InitUserData"));
    EXPECT_EQ(GameMaster::UserId(), "");
}

TEST_F(UserAccountTest, BlockFlagFollowsTheListAndFailuresClearIt) {
    // No user yet: nothing is sent.
    cloud.userRecords().CheckBlockUser();
    EXPECT_TRUE(http.SentRequests().empty());

    ASSERT_EQ(Create(), UserCreationResult::Created);
    const std::string entry = "/BlackList/" + GameMaster::UserId() + ".json";
    const auto check = [&] {
        cloud.userRecords().CheckBlockUser();
        queue.Drain();
        return GameMaster::UserIsBlocked();
    };
    EXPECT_EQ(check(), 0);
    // Operate may write to the list, while the same kind of PUT through the user's own client is
    // refused below.
    ASSERT_EQ(Operate("PUT", entry, "1").status, 200);
    EXPECT_EQ(check(), 1);
    EXPECT_EQ(IntPref(kUserIsBlocked.key), 1);
    // The user cannot lift it, and a blocked user's writes are refused.
    std::optional<CloudAnswer> lifted;
    cloud.database().PutHttpRequest(test::kInProcessRoot + entry.substr(1), "0",
                                    [&](const CloudAnswer& answer) { lifted = answer; });
    queue.Drain();
    // Two levels are tested: first that the callback ran at all, then that the answer it got is
    // empty, which stands for a failed request.
    ASSERT_TRUE(lifted);
    EXPECT_FALSE(*lifted);
    http.SetReachable(false);
    // The flag was 1 before this check, so the 0 shows that a failed read clears it instead of
    // keeping the last known value.
    EXPECT_EQ(check(), 0);
    http.SetReachable(true);
    ASSERT_EQ(Operate("PUT", entry, "0").status, 200);
    // The failed read has already left 0 behind; setting 1 by hand proves that the stored "0" is
    // what clears it now.
    GameMaster::SetUserIsBlocked(1);
    EXPECT_EQ(check(), 0);

    // Only a number sets the flag, and it is passed through as it is, so "2" gives 2 and not 1. A
    // failed request, an empty body, other JSON and plain words all read as not blocked.
    for (const auto& [answer, flag] : std::vector<std::pair<CloudAnswer, int>>{{std::nullopt, 0},
                                                                               {"", 0},
                                                                               {"{}", 0},
                                                                               {"null", 0},
                                                                               {"false", 0},
                                                                               {"error", 0},
                                                                               {"1", 1},
                                                                               {"2", 2},
                                                                               {"yes", 0}}) {
        EXPECT_EQ(ReadBlockFlag(answer), flag) << answer.value_or("(failed)");
    }
}

TEST_F(UserAccountTest, AReturningPlayerWithoutATokenGetsItBackBeforeTheBlockCheck) {
    ASSERT_EQ(Create(), UserCreationResult::Created);
    ASSERT_EQ(Operate("PUT", "/BlackList/" + GameMaster::UserId() + ".json", "1").status, 200);
    cloud.database().ClearAuthToken();
    // A single call has to fetch the token by device id and then read the list. The flag of 1
    // shows that the second step still ran after the first.
    cloud.userRecords().CheckBlockUser();
    queue.Drain();
    EXPECT_TRUE(cloud.database().HasAuthToken());
    EXPECT_EQ(GameMaster::UserIsBlocked(), 1);

    // Another device's record is never taken for this user's.
    cloud.database().ClearAuthToken();
    // This device's record is stored under the created id, not under 777, so the lookup finds no
    // match and no token is given. The flag falls from 1 to 0 as for any failed check.
    GameMaster::SetUserId("777");
    cloud.userRecords().CheckBlockUser();
    queue.Drain();
    EXPECT_FALSE(cloud.database().HasAuthToken());
    EXPECT_EQ(GameMaster::UserIsBlocked(), 0);
}

TEST_F(UserAccountTest, RecoveryIndexIsAppendOnlyAndReadsBack) {
    ASSERT_EQ(Create(), UserCreationResult::Created);
    const std::string userId = GameMaster::UserId();
    cloud.recoveryIndex().StoreFbId("fb-77", userId);
    // Storing the same pair again adds a second entry instead of replacing the first, hence the
    // size of 2 below.
    cloud.recoveryIndex().StoreFbId("fb-77", userId);
    cloud.recoveryIndex().StoreGameCenterId("G:1234", userId);
    queue.Drain();
    EXPECT_EQ(IntPref(kIsUploadFbId.key), 1);
    EXPECT_EQ(IntPref(kIsUploadGcId.key), 1);
    const CloudJson record = ReadNode("/users/" + userId + ".json");
    EXPECT_EQ(record["fb_id"], "fb-77");
    EXPECT_EQ(record["gc_id"], "G:1234");

    // The outer optional says that the callback ran, the inner one that a list was found. An id
    // never stored gives an answer with nothing inside.
    std::optional<std::optional<CloudJson>> list, unknown;
    cloud.recoveryIndex().GetListUserIdByFbId("fb-77", [&](const auto& entries) { list = entries; });
    cloud.recoveryIndex().GetListUserIdByGameCenterId("G:none",
                                                      [&](const auto& entries) { unknown = entries; });
    queue.Drain();
    ASSERT_TRUE(list && *list);
    ASSERT_EQ((*list)->size(), 2u);
    for (const auto& entry : (*list)->items()) EXPECT_EQ(entry.value(), CloudJson({{"user_id", userId}}));
    ASSERT_TRUE(unknown);
    EXPECT_FALSE(*unknown);
    // The text is compared character by character, including the space after the brace and none
    // after the colon.
    EXPECT_EQ(RecoveryIndex::RecoveryEntry("12"), "{ \"user_id\":\"12\"}");
}

TEST_F(UserAccountTest, RecordsAreReadUpdatedAndStamped) {
    ASSERT_EQ(Create(), UserCreationResult::Created);
    const std::string userId = GameMaster::UserId();
    // Both writes and both reads are queued before one drain. The reads see the new values because
    // the requests are answered in the order they were sent.
    cloud.userRecords().UpdateUserData(userId,
                                       CloudJson{{"level", 4}, {"name", "Zoë"}, {"name_search", "zoë"}});
    cloud.userRecords().UpdateLastLogin(userId);
    // The second optional starts filled, so finding it empty later proves that the callback
    // emptied it.
    std::optional<CloudJson> mine, absent = CloudJson();
    std::string answeredId;
    bool isAbsentAnswered = false;
    cloud.userRecords().GetUserInfoFromDB(userId, [&](const auto& record, const std::string& id) {
        mine = record;
        answeredId = id;
    });
    cloud.userRecords().GetUserInfoFromDB("99", [&](const auto& record, const std::string&) {
        absent = record;
        isAbsentAnswered = true;
    });
    queue.Drain();
    ASSERT_TRUE(mine);
    EXPECT_EQ(answeredId, userId);
    EXPECT_EQ((*mine)["level"], 4);
    EXPECT_EQ((*mine)["name"], "Zoë");
    EXPECT_EQ((*mine)["coin"], 100);  // untouched members stay
    EXPECT_EQ((*mine)["last_login"], hub.now);
    EXPECT_TRUE(isAbsentAnswered);
    EXPECT_FALSE(absent);  // "null" is no data

    // An empty id never addresses the whole "users" node.
    const std::size_t before = http.SentRequests().size();
    cloud.userRecords().UpdateUserData("", CloudJson{{"level", 1}});
    cloud.userRecords().UpdateLastLogin("");
    EXPECT_EQ(http.SentRequests().size(), before);
}

TEST_F(UserAccountTest, DeleteAccountRemovesTheUsersNodesInOrder) {
    // Without a user id nothing is sent, and the caller still goes on.
    bool isDone = false;
    // The callback runs inside the call with true, so no drain is needed: having no user counts as
    // nothing left to delete.
    cloud.userRecords().DeleteAccount([&](bool isDeleted) { isDone = isDeleted; });
    EXPECT_TRUE(isDone);
    EXPECT_TRUE(http.SentRequests().empty());

    ASSERT_EQ(Create(), UserCreationResult::Created);
    const std::string userId = GameMaster::UserId();
    // These give the friend nodes something to delete. They are drained before the requests are
    // counted, so that only the deletions come after that count.
    cloud.database().PutValue(cloud.database().paths().Friend(userId, "55"), "true");
    cloud.database().PutValue(cloud.database().paths().FriendRequest(userId, "56"), "true");
    queue.Drain();
    const std::size_t before = http.SentRequests().size();

    LogCapture log;
    isDone = false;
    cloud.userRecords().DeleteAccount([&](bool isDeleted) { isDone = isDeleted; });
    queue.Drain();
    EXPECT_TRUE(isDone);
    // Neither social id was ever set, so both are logged as empty text.
    EXPECT_TRUE(log.Contains("DeleteAccount userId = " + userId + " fb id = " + " gcId = "));
    EXPECT_TRUE(log.Contains("Delete all records"));
    const auto sent = http.SentRequests();
    // The exact count is asserted first because the loop indexes the four entries from this
    // position on.
    ASSERT_EQ(sent.size(), before + 4);
    const std::string nodes[] = {"users/", "friend_requests/", "user_requesteds/", "friends/"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sent[before + i].method, HttpMethod::Delete);
        // Only the start of the URL is compared, so whatever follows ".json" does not matter.
        EXPECT_TRUE(sent[before + i].url.starts_with(test::kInProcessRoot + nodes[i] + userId + ".json"))
            << i;
    }
    EXPECT_TRUE(ReadNode("/users/" + userId + ".json").is_null());
    EXPECT_TRUE(ReadNode("/friends/" + userId + ".json").is_null());
    EXPECT_TRUE(ReadNode("/friend_requests/" + userId + ".json").is_null());
    EXPECT_FALSE(cloud.database().HasAuthToken());
}

TEST_F(UserAccountTest, DeleteAccountWithoutATokenGetsItBackAndReportsOnlyACompleteDeletion) {
    ASSERT_EQ(Create(), UserCreationResult::Created);
    const std::string userId = GameMaster::UserId();

    // Refused deletions (the cloud is unreachable) are no deletion: the record and the token stay.
    std::optional<bool> result;
    http.SetReachable(false);
    cloud.userRecords().DeleteAccount([&](bool isDeleted) { result = isDeleted; });
    queue.Drain();
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result);
    // Keeping the token after a failure lets the same user try the deletion again.
    EXPECT_TRUE(cloud.database().HasAuthToken());
    http.SetReachable(true);
    EXPECT_TRUE(ReadNode("/users/" + userId + ".json").is_object());

    // A device holding the user id but no token presents its device id first.
    cloud.database().ClearAuthToken();
    result.reset();
    // The lookup by device id and the deletions that need its token all run within the one drain
    // below.
    cloud.userRecords().DeleteAccount([&](bool isDeleted) { result = isDeleted; });
    queue.Drain();
    ASSERT_TRUE(result);
    EXPECT_TRUE(*result);
    EXPECT_TRUE(ReadNode("/users/" + userId + ".json").is_null());
    EXPECT_FALSE(cloud.database().HasAuthToken());

    // A user id whose record is another device's gets no token, and nothing counts as deleted.
    GameMaster::SetUserId("777");
    // The token is already gone from the deletion above, and this record names device-Z, so the
    // lookup cannot bring a new one. The callback must still run, with false.
    ASSERT_EQ(Operate("PUT", "/users/777.json", R"({"uuid":"device-Z","name":"Z"})").status, 200);
    result.reset();
    cloud.userRecords().DeleteAccount([&](bool isDeleted) { result = isDeleted; });
    queue.Drain();
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result);
    EXPECT_TRUE(ReadNode("/users/777.json").is_object());
}

}  // namespace
}  // namespace sf
