// Friends, requests, messages and pushes between three real clients on one real cloudd
// with its push relay on: each client writes and reads only what its user may, and a
// push reaches the receiver's open notification stream with its exact payload.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "CloudServerProcess.h"
#include "InProcessCloud.h"
#include "TemporaryFolder.h"
#include "cloud/FriendMessages.h"
#include "cloud/FriendRecords.h"
#include "cloud/PushRelayClient.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/notifications/InProcessNotifications.h"

namespace sf {
namespace {

// Plays three users against one server process, with answers and incoming pushes run on the queue
// the test drains. A call that gives an answer is awaited before the next step depends on it; a
// write that gives none is confirmed by rereading the list it changes. Message and push times are
// built from kNow, so payloads can be compared as whole texts. For pushes the order is token, open
// stream, friend request, acceptance and then messages, because the relay is expected to drop what
// comes from someone without that tie.
constexpr std::int64_t kNow = 63900000000;

// One player's device: its cloud client and the records and pushes of its user.
struct Device {
    // Declared first and so destroyed last: the three objects below are built on its database.
    std::unique_ptr<CloudClient> client;
    std::string id;
    std::unique_ptr<FriendRecords> friends;
    std::unique_ptr<FriendMessages> messages;
    std::unique_ptr<PushRelayClient> pushes;
};

struct FriendsAndPushTest : ::testing::Test {
    void SetUp() override {
#ifndef CLOUDD_BINARY
        GTEST_SKIP() << "cloudd is not part of this build";
#else
        // The file has to exist before the server starts, since its path is on the command line.
        // The temporary stream closes at the end of the statement, so the key is written out by
        // then.
        std::ofstream(folder.Path() / "relay-key") << "relay-key-for-tests-only\n";
        server = std::make_unique<test::CloudServerProcess>(
            CLOUDD_BINARY, folder.Path(), test::kOperatorToken,
            std::vector<std::string>{"--relay-key-file", (folder.Path() / "relay-key").string()});
        ASSERT_TRUE(server->IsRunning());
        for (int i = 0; i < 3; ++i) {
            Device& device = devices[i];
            device.client = std::make_unique<CloudClient>(
                http,
                CloudClientSettings{server->Root(), server->Root() + "getCurrTime", "device-" + std::to_string(i),
                                    [this] { return hub.now; }, static_cast<std::uint32_t>(i + 1)},
                queue.Poster(), nullptr);
            std::optional<UserCreationResult> result;
            device.client->userCreation().InitUserData([&](UserCreationResult answer) { result = answer; });
            ASSERT_TRUE(queue.DrainUntil([&] { return result.has_value(); }));
            ASSERT_EQ(result, UserCreationResult::Created);
            // GameMaster holds one user id for the whole process and the next creation replaces
            // it, so it is read here, right after this device's own creation.
            device.id = GameMaster::UserId();
            // The callbacks below copy this id, which ties each device's records to its own user
            // whatever GameMaster holds later.
            const std::string id = device.id;
            device.friends = std::make_unique<FriendRecords>(device.client->database(), [id] { return id; });
            device.messages = std::make_unique<FriendMessages>(device.client->database(), [id] { return id; },
                                                               [] { return kNow; });
            // The first player's name contains quotes so that its way through JSON is tested too.
            // Every text key but the type 1 body resolves to "Play".
            device.pushes = std::make_unique<PushRelayClient>(
                device.client->database(), [i] { return i == 0 ? std::string("Ann \"A\"") : "Player"; },
                [](std::string_view key) { return key == "PUSH_MESSAGE_BODY_TYPE_1" ? "{0} asks you to play" : "Play"; });
        }
#endif
    }

    // Reads a list until `isDone` holds for it (writes are fire and forget).
    bool ListUntil(const std::function<void(CloudObjectCallback)>& read,
                   const std::function<bool(const std::optional<CloudJson>&)>& isDone) {
        // Cloud writes are fire-and-forget (an accept's DELETEs follow its answer), so a
        // list may lag by a commit: read again, a little apart, for up to about 5 s.
        for (int attempt = 0; attempt < 250; ++attempt) {
            // The outer optional tells whether the callback has run, the inner one whether there
            // is a list.
            std::optional<std::optional<CloudJson>> got;
            read([&](const std::optional<CloudJson>& list) { got = list; });
            // No answer at all ends the wait at once; only an answer that does not yet satisfy
            // isDone is worth another read.
            if (!queue.DrainUntil([&] { return got.has_value(); })) return false;
            if (isDone(*got)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // An absent list holds nothing, so a negated check also passes once the last entry is gone and
    // the node with it.
    static bool Holds(const std::optional<CloudJson>& list, const std::string& key) {
        return list && list->contains(key);
    }

    // Members are destroyed from the bottom up: devices first, then the http client, and the
    // server before the folder it works in.
    test::TemporaryFolder folder{"squadfall-friends"};
    std::unique_ptr<test::CloudServerProcess> server;
    test::MainThreadQueue queue;
    CurlHttpClient http{queue.Poster()};
    test::TestHub hub;
    std::array<Device, 3> devices;
};

TEST_F(FriendsAndPushTest, ARequestBecomesAFriendshipOnlyWhenItsReceiverAccepts) {
    Device& ann = devices[0];
    Device& bob = devices[1];
    Device& cid = devices[2];
    ann.friends->SendFriendRequest(bob.id);
    // The send gives no answer, so both sides are read back: the receiver's incoming list and the
    // sender's outgoing one.
    ASSERT_TRUE(ListUntil([&](auto done) { bob.friends->GetListFriendRequest(done); },
                          [&](const auto& list) { return Holds(list, ann.id); }));
    ASSERT_TRUE(ListUntil([&](auto done) { ann.friends->GetListFriendRequested(done); },
                          [&](const auto& list) { return Holds(list, bob.id); }));

    // Cid was never asked: his acceptance writes nothing into Ann's list.
    std::optional<bool> cidAccepted;
    cid.friends->AcceptFriendRequest(ann.id, [&](bool isFriend) { cidAccepted = isFriend; });
    ASSERT_TRUE(queue.DrainUntil([&] { return cidAccepted.has_value(); }));
    EXPECT_FALSE(*cidAccepted);
    // ... nor keeps a friendship in his own list that Ann's list does not hold.
    ASSERT_TRUE(ListUntil([&](auto done) { cid.friends->GetListFriend(done); },
                          [&](const auto& list) { return !Holds(list, ann.id); }));

    std::optional<bool> accepted;
    // The same call as Cid's; only the waiting request makes it true. Both friend lists are then
    // checked, since one acceptance has to fill both.
    bob.friends->AcceptFriendRequest(ann.id, [&](bool isFriend) { accepted = isFriend; });
    ASSERT_TRUE(queue.DrainUntil([&] { return accepted.has_value(); }));
    EXPECT_TRUE(*accepted);
    ASSERT_TRUE(ListUntil([&](auto done) { ann.friends->GetListFriend(done); },
                          [&](const auto& list) { return Holds(list, bob.id) && !Holds(list, cid.id); }));
    ASSERT_TRUE(ListUntil([&](auto done) { bob.friends->GetListFriend(done); },
                          [&](const auto& list) { return Holds(list, ann.id); }));
    // The request is gone from both sides once the friendship stands.
    ASSERT_TRUE(ListUntil([&](auto done) { bob.friends->GetListFriendRequest(done); },
                          [&](const auto& list) { return !Holds(list, ann.id); }));
    ASSERT_TRUE(ListUntil([&](auto done) { ann.friends->GetListFriendRequested(done); },
                          [&](const auto& list) { return !Holds(list, bob.id); }));

    // A rejected request leaves nothing to accept.
    cid.friends->SendFriendRequest(bob.id);
    ASSERT_TRUE(ListUntil([&](auto done) { bob.friends->GetListFriendRequest(done); },
                          [&](const auto& list) { return Holds(list, cid.id); }));
    bob.friends->RejectFriendRequest(cid.id);
    ASSERT_TRUE(ListUntil([&](auto done) { bob.friends->GetListFriendRequest(done); },
                          [&](const auto& list) { return !Holds(list, cid.id); }));
    std::optional<bool> late;
    // Runs only after the reread list has shown the request gone; asked sooner, the acceptance
    // could still find it.
    bob.friends->AcceptFriendRequest(cid.id, [&](bool isFriend) { late = isFriend; });
    ASSERT_TRUE(queue.DrainUntil([&] { return late.has_value(); }));
    EXPECT_FALSE(*late);

    // Bob alone ends the friendship and the effect is looked for in Ann's list, so one call has to
    // clear the other side as well.
    bob.friends->RemoveFriend(ann.id);
    ASSERT_TRUE(ListUntil([&](auto done) { ann.friends->GetListFriend(done); },
                          [&](const auto& list) { return !Holds(list, bob.id); }));

    // Another user's record comes without its device id, push token, social ids and private counters.
    std::optional<std::optional<CloudJson>> found;
    bob.friends->FindUserByIdFromDB(ann.id, [&](const auto& record) { found = record; });
    ASSERT_TRUE(queue.DrainUntil([&] { return found.has_value(); }));
    ASSERT_TRUE(*found);
    // The name shows that the record itself arrived; without it the missing members below would
    // prove nothing.
    EXPECT_TRUE((**found)[ann.id].contains("name"));
    EXPECT_FALSE((**found)[ann.id].contains("uuid"));
    EXPECT_FALSE((**found)[ann.id].contains("push_token"));
    for (const char* member : {"fb_id", "gc_id", "last_login", "msg_num"})
        EXPECT_FALSE((**found)[ann.id].contains(member)) << member;
    EXPECT_TRUE((**found)[ann.id].contains("level"));
    // Without the reset the next wait would end at once on the previous answer.
    found.reset();
    bob.friends->FindUserByIdFromDB("999999", [&](const auto& record) { found = record; });
    ASSERT_TRUE(queue.DrainUntil([&] { return found.has_value(); }));
    ASSERT_TRUE(*found);
    // An unknown id still gets an answer; looking the id up in it gives null.
    EXPECT_TRUE((**found)["999999"].is_null());
}

TEST_F(FriendsAndPushTest, MessagesOfTheLastDayArriveAndGoAway) {
    Device& ann = devices[0];
    Device& bob = devices[1];
    std::optional<std::optional<std::string>> fresh, old;
    ann.messages->SendAskToPlay(bob.id, 2, kNow - 60, "room \"7\"", "Map_08", "", 2,
                                [&](const auto& key) { fresh = key; });
    // 25 hours is 90000 s, past the 86400 s of the last day, counted back from the kNow clock
    // given to each FriendMessages. The message still gets a key, so it is the listing that leaves
    // it out.
    ann.messages->SendAskToPlay(bob.id, 1, kNow - 25 * 3600, "", "", "", 0, [&](const auto& key) { old = key; });
    ASSERT_TRUE(queue.DrainUntil([&] { return fresh.has_value() && old.has_value(); }));
    ASSERT_TRUE(*fresh && *old);

    std::optional<std::optional<CloudJson>> list;
    bob.messages->GetListFriendMessage([&](const auto& messages) { list = messages; });
    ASSERT_TRUE(queue.DrainUntil([&] { return list.has_value(); }));
    ASSERT_TRUE(*list);
    ASSERT_EQ((*list)->size(), 1u);
    const CloudJson& message = (**list)[**fresh];
    EXPECT_EQ(message["friend_id"], std::stoll(ann.id));
    EXPECT_EQ(message["room"], "room \"7\"");
    EXPECT_EQ(message["mode"], 2);
    EXPECT_FALSE(FormatMessageStamp(message).empty());

    bob.messages->RemoveOneMessage(bob.id, **fresh);
    // With no recent message left, the list comes back as no value and not as an empty object.
    ASSERT_TRUE(ListUntil([&](auto done) { bob.messages->GetListFriendMessage(done); },
                          [&](const auto& messages) { return !messages.has_value(); }));
}

TEST(MessageTimeTest, TimesThatCannotBeShownGiveNoStamp) {
    // One day and 3661 s after the Unix epoch is 01:01:01 on 2 January; the stamp drops the
    // seconds.
    EXPECT_EQ(FormatMessageStamp(CloudJson{{"time", kSecondsFromYearOneToUnixEpoch + 86400 + 3661}}),
              "1970-01-02 01:01");
    // Zero is a valid time, the first minute of year one, so the lower limit lies between it and
    // -1.
    EXPECT_EQ(FormatMessageStamp(CloudJson{{"time", 0}}), "0001-01-01 00:00");
    // UINT64_MAX and the 20-digit text fit no signed 64-bit number, while INT64_MAX fits but lies
    // beyond any date that can be shown. Null, a missing member and a value that is not an object
    // have no time to read at all.
    for (const CloudJson& bad : {CloudJson{{"time", -1}}, CloudJson{{"time", INT64_MIN}},
                                 CloudJson{{"time", INT64_MAX}}, CloudJson{{"time", UINT64_MAX}},
                                 CloudJson{{"time", 1e300}}, CloudJson{{"time", "99999999999999999999"}},
                                 CloudJson{{"time", nullptr}}, CloudJson{{"other", 1}}, CloudJson::array()}) {
        EXPECT_EQ(FormatMessageStamp(bad), "") << bad.dump();
        EXPECT_FALSE(ReadMessageTime(bad).has_value()) << bad.dump();
    }
}

TEST_F(FriendsAndPushTest, PushesReachTheOpenStreamOfTheirReceiverOnly) {
    std::array<std::string, 3> tokens;
    for (int i = 0; i < 3; ++i) {
        std::optional<std::optional<std::string>> token;
        devices[i].pushes->RegisterPushToken([&](const auto& issued) { token = issued; });
        ASSERT_TRUE(queue.DrainUntil([&] { return token.has_value(); }));
        ASSERT_TRUE(*token);
        tokens[i] = **token;
    }
    std::array<std::vector<std::string>, 3> received;
    std::vector<std::unique_ptr<PushStream>> streams;
    int opened = 0;
    for (int i = 0; i < 3; ++i) {
        streams.push_back(std::make_unique<PushStream>(queue.Poster()));
        // The index is copied because the callback runs long after this loop turn; received is
        // shared by reference and outlives the streams, being declared before them.
        streams.back()->Open(
            server->Root() + "push/stream?push_token=" + tokens[i],
            [&received, i](const std::string& payload) { received[i].push_back(payload); }, [&opened] { ++opened; });
    }
    // All three must be listening before the first push, Cid included, or his empty list at the
    // end would prove nothing.
    ASSERT_TRUE(queue.DrainUntil([&] { return opened == 3; }));

    Device& ann = devices[0];
    Device& bob = devices[1];
    Device& cid = devices[2];
    ann.friends->SendFriendRequest(bob.id);
    ASSERT_TRUE(ListUntil([&](auto done) { bob.friends->GetListFriendRequest(done); },
                          [&](const auto& list) { return Holds(list, ann.id); }));
    ann.pushes->SendPushNotificeFriendRequest(bob.id, ann.id, 3, kNow);
    ASSERT_TRUE(queue.DrainUntil([&] { return !received[1].empty(); }, std::chrono::seconds(1)));
    EXPECT_EQ(received[1].back(), MakeRequestPushPayload("Ann \"A\"", bob.id, ann.id, 3, kNow).dump());

    std::optional<bool> accepted;
    bob.friends->AcceptFriendRequest(ann.id, [&](bool isFriend) { accepted = isFriend; });
    ASSERT_TRUE(queue.DrainUntil([&] { return accepted.has_value(); }));
    ASSERT_TRUE(*accepted);
    bob.pushes->SendPushNotificeAcceptFriendRequest(ann.id, ann.id, 4, kNow + 1);
    ASSERT_TRUE(queue.DrainUntil([&] { return !received[0].empty(); }, std::chrono::seconds(1)));
    EXPECT_EQ(received[0].back(), MakeRequestPushPayload("Player", ann.id, ann.id, 4, kNow + 1).dump());

    // Type 1 is sent with zero and empty texts, type 2 with a map and a room, so both shapes of
    // the payload are compared.
    for (const int type : {1, 2}) {
        // Earlier pushes stay in the list, so arrival is seen as growth and not as a non-empty
        // list.
        const std::size_t before = received[1].size();
        ann.pushes->SendPushNotificeToFriend(bob.id, ann.id, "-Nmsg", type, type == 2 ? 2 : 0,
                                             type == 2 ? "Map_08" : "", type == 2 ? "room-1" : "", kNow + type);
        ASSERT_TRUE(queue.DrainUntil([&] { return received[1].size() > before; }, std::chrono::seconds(1)));
        const std::string expected = MakeFriendPushPayload(
            [](std::string_view key) { return key == "PUSH_MESSAGE_BODY_TYPE_1" ? "{0} asks you to play" : "Play"; },
            "Ann \"A\"", bob.id, ann.id, "-Nmsg", type, type == 2 ? 2 : 0, type == 2 ? "Map_08" : "",
            type == 2 ? "room-1" : "", kNow + type)
                                       .dump();
        EXPECT_EQ(received[1].back(), expected);
        EXPECT_EQ(CloudJson::parse(received[1].back())["data"]["type"], std::to_string(type));
    }

    // Cid is nobody's friend and names someone else: nothing reaches anyone. A marker push
    // sent after them arrives alone, so none of them was delivered before it.
    cid.pushes->SendPushNotificeToFriend(ann.id, cid.id, "-Nx", 1, 0, "", "", kNow);
    cid.pushes->SendPushNotificeToFriend(bob.id, ann.id, "-Nx", 1, 0, "", "", kNow);
    cid.pushes->SendPushNotificeFriendRequest(ann.id, bob.id, 3, kNow);
    // Read before the queue runs again, so a push of Cid's that got through would be counted on
    // top of the marker and break the exact count below.
    const std::size_t annBefore = received[0].size();
    bob.pushes->SendPushNotificeToFriend(ann.id, bob.id, "-Nmark", 1, 0, "", "", kNow);
    ASSERT_TRUE(queue.DrainUntil([&] { return received[0].size() > annBefore; }, std::chrono::seconds(2)));
    EXPECT_EQ(received[0].size(), annBefore + 1);
    EXPECT_NE(received[0].back().find("-Nmark"), std::string::npos);
    // Bob's three are the friend request and the type 1 and type 2 messages; Cid's attempt added
    // none.
    EXPECT_EQ(received[1].size(), 3u);
    EXPECT_TRUE(received[2].empty());
}

TEST_F(FriendsAndPushTest, APushIsShownAsALocalNotification) {
    std::optional<std::optional<std::string>> token;
    devices[1].pushes->RegisterPushToken([&](const auto& issued) { token = issued; });
    ASSERT_TRUE(queue.DrainUntil([&] { return token.has_value(); }));
    ASSERT_TRUE(*token);
    InProcessNotifications notifications(queue.Poster());
    PushStream stream(queue.Poster());
    bool isOpen = false;
    // Links the stream to the notifications: an arriving payload becomes a scheduled entry without
    // further calls by the test.
    devices[1].pushes->ListenForPushes(stream, notifications, **token, [&isOpen] { isOpen = true; });
    ASSERT_TRUE(queue.DrainUntil([&] { return isOpen; }));
    EXPECT_TRUE(stream.IsConnected());

    devices[0].friends->SendFriendRequest(devices[1].id);
    ASSERT_TRUE(ListUntil([&](auto done) { devices[1].friends->GetListFriendRequest(done); },
                          [&](const auto& list) { return Holds(list, devices[0].id); }));
    devices[0].pushes->SendPushNotificeFriendRequest(devices[1].id, devices[0].id, 3, kNow);
    ASSERT_TRUE(queue.DrainUntil([&] { return !notifications.Scheduled().empty(); }, std::chrono::seconds(1)));
    EXPECT_EQ(notifications.Scheduled().back().channelId, kPushChannelId);
    EXPECT_EQ(notifications.Scheduled().back().notification.title, "Friend Request");
    // The quotes in the sender's name come through the payload's JSON unescaped.
    EXPECT_EQ(notifications.Scheduled().back().notification.text, "Ann \"A\" send friend request to you!");
}

}  // namespace
}  // namespace sf
