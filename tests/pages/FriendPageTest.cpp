// The friends page, the social page and the invitation notice in the loaded home
// against a real cloudd with its push relay on. The device under test runs the
// whole game; the other players are cloud clients of their own (their own tokens,
// records and open notification streams), made before the game starts. Every push
// between them must reach its receiver's stream within a second with the exact
// payload of its kind.
#include <gtest/gtest.h>

#include <set>

#include "HomeFixture.h"
#include "MainThreadQueue.h"
#include "cloud/FriendMessages.h"
#include "cloud/FriendRecords.h"
#include "cloud/PushRelayClient.h"
#include "home/FriendInfo.h"
#include "home/HomeFriendUI.h"
#include "home/HomeSNS.h"
#include "home/PanelNotificationHome.h"
#include "home/RoomInviteRows.h"
#include "match/ListFriendToInvite.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/social/InProcessSocialLogin.h"
#include "platform/social/SocialLoginService.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextInput.h"
#include "session/Localize.h"
#include "session/TextCase.h"

namespace sf::test {
namespace {

using Panel = HomeFriendUI::Panel;

// Another player: a cloud client with its own token, and its notification stream.
struct Peer {
    // Declared before the records, messages and pushes built on its database, so it is destroyed
    // after them.
    std::unique_ptr<CloudClient> client;
    std::string id, name;
    std::unique_ptr<FriendRecords> friends;
    std::unique_ptr<FriendMessages> messages;
    std::unique_ptr<PushRelayClient> pushes;
    std::unique_ptr<PushStream> stream;
    // Payloads in order of arrival. The list is not cleared between steps, so tests tell a new
    // push by the count they expect to have been there before it.
    std::vector<std::string> received;
};

// The defaulted comparison lets a test check all three arguments of a join at once.
struct JoinCall {
    bool isDirectToRoom;
    std::string map, room;
    bool operator==(const JoinCall&) const = default;
};

class FriendPageTest : public HomeTest {
protected:
    // The peers are made here, before a test calls Launch, because MakePeer reads the new user's
    // id from the static GameMaster, which must still be the peers' hub at that time.
    void SetUp() override {
        HomeTest::SetUp();
        // The peers' hub only holds their tokens while they are made; the game's hub replaces it.
        peerHub = std::make_unique<GameMaster>(
            peerStore, GameMasterServices{"peer-device", HubTestSecrets(), [this] { return localNow; }, 3, nullptr});
        peerHttp = std::make_unique<CurlHttpClient>(queue.Poster());
        // The order matters: bob() and cid() find their peers by position, 0 and 1.
        for (const char* name : {"Bob", "Cid"}) MakePeer(name);
    }
    // The game goes down first, then the peers, while the queue and the HTTP client they use still
    // exist as members of the fixture.
    void TearDown() override {
        HomeTest::TearDown();
        peers.clear();
    }

    // Builds a peer in the order its parts depend on each other: user, names, records, push token,
    // open stream. Replies come through the queue, so it is drained after the asynchronous steps
    // until the answer is in.
    void MakePeer(const std::string& name) {
        auto peer = std::make_unique<Peer>();
        peer->name = name;
        peer->client = std::make_unique<CloudClient>(
            *peerHttp, CloudClientSettings{cloudRoot, cloudRoot + "getCurrTime", "peer-" + name,
                                           [this] { return localNow; }, 9, [this] { return utcNow; }},
            queue.Poster(), nullptr);
        std::optional<UserCreationResult> created;
        peer->client->userCreation().InitUserData([&](UserCreationResult result) { created = result; });
        ASSERT_TRUE(queue.DrainUntil([&] { return created.has_value(); }));
        ASSERT_EQ(created, UserCreationResult::Created);
        peer->id = GameMaster::UserId();
        // Kept as a copy because GameMaster::UserId() gives another id once the next peer or the
        // game's own user is made. The lambdas below capture this copy by value.
        const std::string id = peer->id;
        nlohmann::ordered_json fields;
        fields["name"] = name;
        // Stored in lower case, "bob" for "Bob", so that a search typed in another case can still
        // match.
        fields["name_search"] = ToLowerText(name);
        peer->client->userRecords().UpdateUserData(id, fields);
        peer->friends = std::make_unique<FriendRecords>(peer->client->database(), [id] { return id; });
        peer->messages = std::make_unique<FriendMessages>(peer->client->database(), [id] { return id; },
                                                          [this] { return utcNow; });
        peer->pushes = std::make_unique<PushRelayClient>(peer->client->database(), [name] { return name; },
                                                         [](std::string_view key) { return Localize::translate(key); });
        // The outer optional says whether the callback has run, the inner one whether a token was
        // issued. The wait tests the outer, the next assertion the inner, and **token reaches the
        // string.
        std::optional<std::optional<std::string>> token;
        peer->pushes->RegisterPushToken([&](const std::optional<std::string>& issued) { token = issued; });
        ASSERT_TRUE(queue.DrainUntil([&] { return token.has_value(); }));
        ASSERT_TRUE(*token);
        peer->stream = std::make_unique<PushStream>(queue.Poster());
        bool isOpen = false;
        // The Peer object itself stays where it is when its unique_ptr is moved into the list
        // below, so this pointer remains good for the stream's callback.
        Peer* raw = peer.get();
        peer->stream->Open(
            cloudRoot + "push/stream?push_token=" + **token,
            [raw](const std::string& payload) { raw->received.push_back(payload); }, [&isOpen] { isOpen = true; });
        // Waiting for the open stream means that a test's first push finds a receiver already
        // listening.
        ASSERT_TRUE(queue.DrainUntil([&] { return isOpen; }));
        peers.push_back(std::move(peer));
    }
    Peer& bob() { return *peers[0]; }
    Peer& cid() { return *peers[1]; }

    // Runs the game and the peers until the predicate holds; `deadline` is real time.
    bool Pump(const std::function<bool()>& isDone, std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
        // A steady clock, so a change of the system time can't shorten or stretch the wait.
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (std::chrono::steady_clock::now() < end) {
            // One turn steps the game by a frame, runs the peers' queued callbacks, then tests the
            // predicate. At least one frame therefore runs even when the condition already holds.
            engine->StepFrame(kFrame);
            queue.Drain();
            if (isDone()) return true;
            // A short pause keeps the loop from spinning while replies are on their way.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return false;
    }
    // A peer's push arrives within a second of `sent` being done.
    std::optional<std::string> NextPush(Peer& peer, std::size_t before) {
        // `before` is the number of pushes the peer should already have: 1 waits for the second.
        // The newest payload is returned, so a stray extra push would make the comparison fail.
        if (!Pump([&] { return peer.received.size() > before; }, std::chrono::seconds(1))) return std::nullopt;
        return peer.received.back();
    }
    // Reads a peer's list until it satisfies `isDone` (writes are fire and forget).
    bool ListUntil(const std::function<void(CloudObjectCallback)>& read,
                   const std::function<bool(const std::optional<CloudJson>&)>& isDone) {
        // Up to 100 reads with 20 ms between them, so about two seconds of pauses plus the time of
        // the reads. It gives up early if a read gets no answer within Pump's limit.
        for (int attempt = 0; attempt < 100; ++attempt) {
            // Made afresh for each attempt. A failed read still sets the outer optional, with
            // nothing inside, so the predicates passed in must cope with an empty value.
            std::optional<std::optional<CloudJson>> got;
            read([&](const std::optional<CloudJson>& list) { got = list; });
            if (!Pump([&] { return got.has_value(); })) return false;
            if (isDone(*got)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    void LaunchAndOpenFriends() {
        Launch();
        // The game's stream must be open before a peer sends anything, or the one-second limits
        // below would also measure the connecting.
        ASSERT_TRUE(Pump([this] { return client->pushStream().IsConnected(); })) << "the game's stream did not open";
        ASSERT_TRUE(ClickButton(*engine, "btnFriend"));
        ASSERT_TRUE(IsShown("FriendUI"));
        ASSERT_NE(HomeFriendUI::staticScript, nullptr);
        page().joinToRoom = [this](bool isDirect, const std::string& map, const std::string& room) {
            joins.push_back({isDirect, map, room});
        };
    }
    HomeFriendUI& page() { return *HomeFriendUI::staticScript; }

    // Null means no such row yet, which lets tests use it as a wait condition. In the messages
    // panel the sender's id in the message counts too. Look a row up again after the panel reloads
    // instead of keeping the pointer.
    FriendEntry* EntryOf(Panel panel, const std::string& userId) {
        for (FriendEntry* entry : page().Entries(panel)) {
            if (entry->info().id == userId || (panel == Panel::Messages && entry->message().userId == userId))
                return entry;
        }
        return nullptr;
    }
    // A missing child reads as not shown, so a check for "not shown" holds for a row built without
    // the child as well as for a hidden one.
    static bool ChildShown(const FriendEntry& entry, std::string_view name) {
        const Transform* child = entry.gameObject().transform().Find(name);
        return child != nullptr && child->gameObject().activeSelf();
    }
    // A missing child or a child without a label gives an empty text, the same as a label not yet
    // filled.
    static std::string ChildText(const FriendEntry& entry, std::string_view name) {
        const Transform* child = entry.gameObject().transform().Find(name);
        const Label* label = child != nullptr ? child->gameObject().GetComponent<Label>() : nullptr;
        return label != nullptr ? label->text() : std::string();
    }
    // False if there is no such child or no button on it; otherwise the result of the click.
    static bool ClickChild(const FriendEntry& entry, std::string_view name) {
        const Transform* child = entry.gameObject().transform().Find(name);
        Button* button = child != nullptr ? child->gameObject().GetComponent<Button>() : nullptr;
        return button != nullptr && button->Click();
    }
    // Goes through the input field and the button as a player would, so the page's own trimming,
    // lower-casing and clearing are exercised.
    void Search(const std::string& typed) {
        FindWidget<TextInput>(*engine, "inputSearchFriend")->SetText(typed);
        ASSERT_TRUE(ClickButton(*engine, "btnSearchFriend"));
    }
    // Makes the peer the game player's friend: its request, accepted by the game's hub.
    void Befriend(Peer& peer) {
        // Call it after Launch: the request is addressed to GameMaster::UserId(), which must be
        // the game player's by then. The request is waited for before it is accepted, since there
        // would be nothing to accept otherwise.
        std::optional<bool> sent, accepted;
        peer.friends->SendFriendRequest(GameMaster::UserId(), [&](bool isStored) { sent = isStored; });
        ASSERT_TRUE(Pump([&] { return sent.has_value(); }));
        GameMaster::AcceptFriendRequest(peer.id, [&](bool isFriend) { accepted = isFriend; });
        ASSERT_TRUE(Pump([&] { return accepted.has_value(); }));
        ASSERT_TRUE(*accepted);
    }
    bool NotificationShown(const std::string& title) const {
        for (const auto& stored : notifications->Scheduled()) {
            // The channel is compared as well as the title, so a scheduled notice of another kind
            // can't pass for a push.
            if (stored.channelId == kPushChannelId && stored.notification.title == title) return true;
        }
        return false;
    }
    // The key of a sent message is known only once it is stored, so it is taken from the game's
    // log. The last matching line counts, so read it after the send in question and before the
    // next one.
    std::string LastMessageKey() const {
        const std::vector<std::string> lines = LinesStartingWith("HandleSendAskToPlay msgId = ");
        return lines.empty() ? std::string() : lines.back().substr(std::string("HandleSendAskToPlay msgId = ").size());
    }
    static std::string Translate(std::string_view key) { return Localize::translate(key); }

    // Declared before the HTTP client and the peers, which post to it, so it is destroyed after
    // them.
    MainThreadQueue queue;
    MemoryPreferenceStore peerStore;
    std::unique_ptr<GameMaster> peerHub;
    std::unique_ptr<CurlHttpClient> peerHttp;
    std::vector<std::unique_ptr<Peer>> peers;
    std::vector<JoinCall> joins;
};

TEST_F(FriendPageTest, ThreePlayersFindBefriendAskInviteAndRemove) {
    LaunchAndOpenFriends();
    const std::string ann = GameMaster::UserId();
    const std::string annName = GameMaster::UserName();
    EXPECT_EQ(page().shownPanel(), Panel::Messages);

    // Recent players: both others, never the player, each once, each with the send button.
    ASSERT_TRUE(ClickButton(*engine, "btnTabFind"));
    ASSERT_TRUE(Pump([&] { return page().Entries(Panel::Find).size() == 2; }));
    std::set<std::string> found;
    for (FriendEntry* entry : page().Entries(Panel::Find)) {
        found.insert(entry->info().id);
        EXPECT_TRUE(ChildShown(*entry, "btnSendRequest"));
        EXPECT_FALSE(ChildShown(*entry, "imgRequested"));
    }
    EXPECT_EQ(found, (std::set<std::string>{bob().id, cid().id}));

    // A name is searched trimmed and in lower case; the input is cleared.
    Search("  BOB ");
    EXPECT_EQ(FindWidget<TextInput>(*engine, "inputSearchFriend")->text(), "");
    // The recent players left two rows, so a count of one shows that the search result has
    // replaced them.
    ASSERT_TRUE(Pump([&] { return page().Entries(Panel::Find).size() == 1; }));
    FriendEntry* bobRow = EntryOf(Panel::Find, bob().id);
    ASSERT_NE(bobRow, nullptr);
    EXPECT_EQ(ChildText(*bobRow, "txtName"), "Bob");
    ASSERT_TRUE(ClickChild(*bobRow, "btnSendRequest"));
    // Checked without running a frame: the button gives way to the marker on the click itself, not
    // when the cloud answers.
    EXPECT_FALSE(ChildShown(*bobRow, "btnSendRequest"));
    EXPECT_TRUE(ChildShown(*bobRow, "imgRequested"));
    const auto request = NextPush(bob(), 0);
    ASSERT_TRUE(request) << "the request's push did not reach Bob within a second";
    // The whole text is compared, so the order of the fields counts too. The time matches because
    // the page stamps the push from the test's clock.
    EXPECT_EQ(*request, MakeRequestPushPayload(annName, bob().id, ann, 3, utcNow).dump());

    // The player's own id: shown with neither the send button nor the marker.
    Search(ann);
    // Waits for the id and not for a count, because the search for Bob also left one row.
    ASSERT_TRUE(Pump([&] { return EntryOf(Panel::Find, ann) != nullptr; }));
    EXPECT_FALSE(ChildShown(*EntryOf(Panel::Find, ann), "btnSendRequest"));
    EXPECT_FALSE(ChildShown(*EntryOf(Panel::Find, ann), "imgRequested"));

    // Bob accepts on his device; the game shows his notice.
    std::optional<bool> accepted;
    bob().friends->AcceptFriendRequest(ann, [&](bool isFriend) { accepted = isFriend; });
    ASSERT_TRUE(Pump([&] { return accepted.has_value(); }));
    ASSERT_TRUE(*accepted);
    bob().pushes->SendPushNotificeAcceptFriendRequest(ann, ann, 4, utcNow);
    EXPECT_TRUE(Pump([&] { return NotificationShown("Accept friend request"); }, std::chrono::seconds(1)));

    // Ask to play from the friend list: a type 1 message, then its push with the message's key.
    ASSERT_TRUE(ClickButton(*engine, "btnTabFriend"));
    // Waits for the name as well as the row, because the checks that follow read the row's filled
    // labels.
    ASSERT_TRUE(Pump([&] {
        FriendEntry* row = EntryOf(Panel::Friends, bob().id);
        return row != nullptr && ChildText(*row, "txtName") == "Bob";
    }));
    FriendEntry* friendRow = EntryOf(Panel::Friends, bob().id);
    EXPECT_EQ(ChildText(*friendRow, "txtLevel"), "1");
    ASSERT_TRUE(ClickChild(*friendRow, "btnAskToPlay"));
    EXPECT_TRUE(ChildShown(*friendRow, "imgSent"));
    // Bob already has the friend request, so this waits for his second push.
    const auto ask = NextPush(bob(), 1);
    ASSERT_TRUE(ask) << "the ask-to-play push did not reach Bob within a second";
    // Read after the push has arrived, when the message it belongs to must already have been
    // stored and logged.
    const std::string askKey = LastMessageKey();
    ASSERT_FALSE(askKey.empty());
    // An ask names no room: its mode is 0 and its map and room are empty.
    EXPECT_EQ(*ask, MakeFriendPushPayload(Translate, annName, bob().id, ann, askKey, 1, 0, "", "", utcNow).dump());
    ASSERT_TRUE(ListUntil([&](auto done) { bob().messages->GetListFriendMessage(done); },
                          [&](const auto& list) { return list && list->contains(askKey); }));

    // Invite from a room's invite list: a type 2 message carrying the room.
    GameObject& inviteList = engine->CreateGameObject("InviteList");
    // The list is built inactive and shown only after the parent of its rows, the row builder and
    // the room are set, so that nothing is missing when it wakes.
    inviteList.SetActive(false);
    inviteList.transform().SetParent(&engine->Find("Canvas", true)->transform(), false);
    inviteList.AddComponent<RectTransform>();
    GameObject& inviteRows = engine->CreateGameObject("InviteRows");
    inviteRows.transform().SetParent(&inviteList.transform(), false);
    inviteRows.AddComponent<RectTransform>();
    auto* roomList = inviteList.AddComponent<ListFriendToInvite>();
    roomList->ListFriendContent = &inviteRows;
    ConnectRoomInviteRows(*engine, *roomList, 5);
    // These three values must come back in the push below: the map, the room and the mode 3.
    roomList->SetParams("Map_08", "654321", 3);
    inviteList.SetActive(true);
    // One row, because Bob is the only friend so far; Cid's request comes later.
    ASSERT_TRUE(Pump([&] { return inviteRows.transform().childCount() == 1; }));
    auto* invite = inviteRows.transform().GetChild(0)->gameObject().GetComponent<FriendEntry>();
    ASSERT_NE(invite, nullptr);
    EXPECT_FALSE(ChildShown(*invite, "btnRemove"));
    ASSERT_TRUE(ClickChild(*invite, "btnAskToPlay"));
    const auto invitation = NextPush(bob(), 2);
    ASSERT_TRUE(invitation) << "the invitation did not reach Bob within a second";
    // The invitation has logged a key of its own, so LastMessageKey() now gives that one and no
    // longer the key of the earlier ask.
    EXPECT_EQ(*invitation, MakeFriendPushPayload(Translate, annName, bob().id, ann, LastMessageKey(), 2, 3, "Map_08",
                                                 "654321", utcNow)
                               .dump());

    // Cid asks; the game shows the notice, lists the request, and its acceptance reaches Cid.
    std::optional<bool> sent;
    cid().friends->SendFriendRequest(ann, [&](bool isStored) { sent = isStored; });
    // The request is stored before its push goes out, so the request tab opened after the notice
    // can find it.
    ASSERT_TRUE(Pump([&] { return sent.has_value(); }));
    cid().pushes->SendPushNotificeFriendRequest(ann, cid().id, 3, utcNow);
    EXPECT_TRUE(Pump([&] { return NotificationShown("Friend Request"); }, std::chrono::seconds(1)));
    ASSERT_TRUE(ClickButton(*engine, "btnTabRequest"));
    ASSERT_TRUE(Pump([&] { return EntryOf(Panel::Requests, cid().id) != nullptr; }));
    FriendEntry* requestRow = EntryOf(Panel::Requests, cid().id);
    ASSERT_TRUE(ClickChild(*requestRow, "btnAccept"));
    EXPECT_FALSE(ChildShown(*requestRow, "btnReject"));
    const auto acceptance = NextPush(cid(), 0);
    ASSERT_TRUE(acceptance) << "the acceptance did not reach Cid within a second";
    // An acceptance carries the receiver's id in both places, unlike the request above, which
    // carries the receiver's and then the sender's.
    EXPECT_EQ(*acceptance, MakeRequestPushPayload(annName, cid().id, cid().id, 4, utcNow).dump());

    // Removing Bob takes his row at once and the friendship both ways.
    ASSERT_TRUE(ClickButton(*engine, "btnTabFriend"));
    // Both rows must be there before the removal. Otherwise the single row expected later could
    // mean that Cid had not loaded yet.
    ASSERT_TRUE(Pump([&] {
        return EntryOf(Panel::Friends, bob().id) != nullptr && EntryOf(Panel::Friends, cid().id) != nullptr;
    }));
    ASSERT_TRUE(ClickChild(*EntryOf(Panel::Friends, bob().id), "btnRemove"));
    // The page's map changes on the click, with no wait. The cloud follows later, so Bob's own
    // list is polled to see that the friendship is gone from his side as well.
    EXPECT_FALSE(page().listFriendOfUser.contains(bob().id));
    ASSERT_TRUE(ListUntil([&](auto done) { bob().friends->GetListFriend(done); },
                          [&](const auto& list) { return !list || !list->contains(ann); }));
    ASSERT_TRUE(ClickButton(*engine, "btnTabFriend"));
    ASSERT_TRUE(Pump([&] { return EntryOf(Panel::Friends, cid().id) != nullptr; }));
    EXPECT_EQ(page().Entries(Panel::Friends).size(), 1u);
    // The search remembers the relations the page read: Cid is a friend now.
    ASSERT_TRUE(ClickButton(*engine, "btnCloseFriend"));
    ASSERT_TRUE(ClickButton(*engine, "btnFriend"));
    // Opening the page reads the relations again. The search comes only after Cid is in the map,
    // because that decides whether his row offers the send button.
    Pump([&] { return page().listFriendOfUser.contains(cid().id); });
    ASSERT_TRUE(ClickButton(*engine, "btnTabFind"));
    Search(cid().id);
    ASSERT_TRUE(Pump([&] { return EntryOf(Panel::Find, cid().id) != nullptr; }));
    EXPECT_FALSE(ChildShown(*EntryOf(Panel::Find, cid().id), "btnSendRequest"));
}

TEST_F(FriendPageTest, ShowingThePageKeepsItsMapsWhenTheReadFailsAndEmptiesThemWhenTheListsAre) {
    Launch();
    const std::string ann = GameMaster::UserId();
    Befriend(bob());
    std::optional<bool> sent;
    GameMaster::SendFriendRequest(cid().id, [&](bool isStored) { sent = isStored; });
    ASSERT_TRUE(Pump([&] { return sent.has_value(); }));
    // The write is not finished when the call returns, so the stored list is polled before the
    // page opens and reads it.
    ASSERT_TRUE(ListUntil([&](auto done) { GameMaster::GetListFriendRequested(done); },
                          [&](const auto& list) { return list && list->contains(cid().id); }));
    ASSERT_TRUE(ClickButton(*engine, "btnFriend"));
    ASSERT_TRUE(Pump([&] {
        return page().listFriendOfUser.contains(bob().id) && page().listFriendRequested.contains(cid().id);
    }));
    ASSERT_TRUE(ClickButton(*engine, "btnCloseFriend"));

    // Without a cloud client every read fails at once: what the page knew stays.
    Services::Set<CloudClient>(nullptr);
    ASSERT_TRUE(ClickButton(*engine, "btnFriend"));
    Services::Set<CloudClient>(client.get());
    EXPECT_EQ(page().listFriendOfUser, (std::map<std::string, bool>{{bob().id, true}}));
    EXPECT_EQ(page().listFriendRequested, (std::map<std::string, bool>{{cid().id, true}}));
    ASSERT_TRUE(ClickButton(*engine, "btnCloseFriend"));

    // Bob ends the friendship and Cid turns the request down: both lists are gone from the cloud.
    bob().friends->RemoveFriend(ann);
    cid().friends->RejectFriendRequest(ann);
    // The list must be present and empty; a failed read gives no list and doesn't count. The page
    // makes the same distinction: it keeps its maps on a failure and empties them here.
    const auto isEmptyList = [](const std::optional<CloudJson>& list) { return list && list->empty(); };
    ASSERT_TRUE(ListUntil([&](auto done) { GameMaster::GetListFriend(done); }, isEmptyList))
        << "an absent list reads as an empty map, not as a failure";
    ASSERT_TRUE(ListUntil([&](auto done) { GameMaster::GetListFriendRequested(done); }, isEmptyList));
    ASSERT_TRUE(ClickButton(*engine, "btnFriend"));
    EXPECT_TRUE(Pump([&] { return page().listFriendOfUser.empty() && page().listFriendRequested.empty(); },
                     std::chrono::seconds(5)))
        << page().listFriendOfUser.size() << " friends, " << page().listFriendRequested.size() << " requested";
}

TEST_F(FriendPageTest, MessagesShowTheNewestFirstWithTheirStampsAndJoinByTheirAge) {
    // The page is not opened yet: the messages have to be stored first so that its first read
    // finds all three.
    Launch();
    const std::string ann = GameMaster::UserId();
    Befriend(bob());
    struct Sent {
        std::int64_t age;
        int mode;
        const char* map;
        const char* room;
    };
    // The last one sent is shown first.
    const Sent sent[] = {{950, 3, "Map_16", "222222"}, {899, 1, "Map_08", "team-room"}, {10, 1, "Map_99", "x"}};
    std::vector<std::string> keys;
    for (const Sent& message : sent) {
        std::optional<std::optional<std::string>> key;
        bob().messages->SendAskToPlay(ann, 2, utcNow - message.age, message.room, message.map, "", message.mode,
                                      [&](const std::optional<std::string>& stored) { key = stored; });
        // Waiting for the key before the next send fixes the order of the messages, which the row
        // checks below rely on.
        ASSERT_TRUE(Pump([&] { return key.has_value(); }));
        ASSERT_TRUE(*key);
        keys.push_back(**key);
    }
    ASSERT_TRUE(ClickButton(*engine, "btnFriend"));
    page().joinToRoom = [this](bool isDirect, const std::string& map, const std::string& room) {
        joins.push_back({isDirect, map, room});
    };
    // Three rows alone are not enough; the first sender's name must have been filled in as well.
    ASSERT_TRUE(Pump([&] {
        const auto rows = page().Entries(Panel::Messages);
        return rows.size() == 3 && ChildText(*rows[0], "txtName") != "";
    }));
    const auto rows = page().Entries(Panel::Messages);
    // The last sent comes first, so row 0 holds keys[2] and row 2 holds keys[0].
    EXPECT_EQ(rows[0]->message().msgId, keys[2]);
    EXPECT_EQ(rows[2]->message().msgId, keys[0]);
    EXPECT_EQ(ChildText(*rows[0], "txtName"), FormatOne(Translate("FRIEND_MESSAGE_TYPE_1"), "Bob"));
    nlohmann::ordered_json stamp;
    // The expected text is built from the same time the message was sent with, using the page's
    // formatter, so only the " UTC" ending is spelled out here.
    stamp["time"] = utcNow - 899;
    EXPECT_EQ(ChildText(*rows[1], "txtStamp"), FormatMessageStamp(stamp) + " UTC");
    EXPECT_FALSE(ChildText(*rows[1], "txtStamp").empty());
    // Reading the messages clears the unread count.
    EXPECT_FALSE(IsShown("iconNewMessage"));

    // A team invitation 899 s old joins its room by name.
    ASSERT_TRUE(ClickChild(*rows[1], "btnPlay"));
    ASSERT_EQ(joins.size(), 1u);
    // 899 is under 900, so the join is direct and keeps the room name. One second more and it
    // would become a search without a name.
    EXPECT_EQ(joins[0], (JoinCall{true, "Map_08", "team-room"}));
    EXPECT_EQ(GameMaster::BattleMode(), 1);
    // Deleting one message takes it off the cloud too.
    ASSERT_TRUE(ClickChild(*rows[2], "btnRemoveMessage"));
    ASSERT_TRUE(ListUntil([&](auto done) { GameMaster::GetListFriendMessage(done); },
                          [&](const auto& list) { return list && list->size() == 2 && !list->contains(keys[0]); }));
    // An unknown map never makes a room: the battle page opens instead.
    ASSERT_TRUE(ClickChild(*rows[0], "btnPlay"));
    // Still the one join from before: the message is fresh, but Map_99 is not a known map.
    EXPECT_EQ(joins.size(), 1u);
    EXPECT_TRUE(IsShown("BattleUI"));
    EXPECT_FALSE(IsShown("FriendUI"));
    ASSERT_TRUE(ClickButton(*engine, "btnCloseBattle"));
    ASSERT_TRUE(ClickButton(*engine, "btnFriend"));
    ASSERT_TRUE(ClickButton(*engine, "btnClearAllMessage"));
    // The rows go on the click itself; the cloud's list is polled afterwards because its removal
    // takes time.
    EXPECT_TRUE(page().Entries(Panel::Messages).empty());
    ASSERT_TRUE(ListUntil([&](auto done) { GameMaster::GetListFriendMessage(done); },
                          [&](const auto& list) { return !list || list->empty(); }));
}

TEST_F(FriendPageTest, AnInvitationPushFillsTheNoticeWhosePlayJoinsTheFriendsRoom) {
    Launch();
    const std::string ann = GameMaster::UserId();
    // The notice comes only through the stream, so it must be open before Bob sends.
    ASSERT_TRUE(Pump([this] { return client->pushStream().IsConnected(); }));
    Befriend(bob());
    auto* notice = engine->Find("panelPushNotification", true)->GetComponent<PanelNotificationHome>();
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(IsShown("panelPushNotification"));
    notice->joinToRoom = [this](bool isDirect, const std::string& map, const std::string& room) {
        joins.push_back({isDirect, map, room});
    };
    // No message is stored under this key, so the notice has to be filled from the push alone. At
    // 60 seconds old it is young enough for a direct join.
    bob().pushes->SendPushNotificeToFriend(ann, bob().id, "-Nkey", 2, 3, "Map_21", "777777", utcNow - 60);
    ASSERT_TRUE(Pump([&] { return IsShown("panelPushNotification"); }));
    EXPECT_TRUE(NotificationShown(Translate("PUSH_MESSAGE_TITLE_TYPE_1")));
    // The push has type 2, while the text keys used for it end in 1.
    EXPECT_EQ(Text("txtMsg"), FormatOne(Translate("PUSH_MESSAGE_BODY_TYPE_1"), "Bob"));
    ASSERT_TRUE(ClickButton(*engine, "btnPlayNotice"));
    EXPECT_FALSE(IsShown("panelPushNotification"));
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(joins[0], (JoinCall{true, "Map_21", "777777"}));
    EXPECT_EQ(GameMaster::BattleMode(), 3);
    // Mode 3 leaves the same state as typing the key on the battle page: the room key is set and
    // the friend-room mode is 2 for joining.
    EXPECT_EQ(GameMaster::RoomKey(), "777777");
    EXPECT_EQ(GameMaster::FriendDrovikMode(), 2);

    // A request push shows only the system notice, never the invitation panel.
    std::optional<bool> sent;
    cid().friends->SendFriendRequest(ann, [&](bool isStored) { sent = isStored; });
    ASSERT_TRUE(Pump([&] { return sent.has_value(); }));
    cid().pushes->SendPushNotificeFriendRequest(ann, cid().id, 3, utcNow);
    // The system notice is awaited first, so that the panel is found hidden after the push was
    // handled and not merely before it arrived.
    ASSERT_TRUE(Pump([&] { return NotificationShown("Friend Request"); }));
    EXPECT_FALSE(IsShown("panelPushNotification"));
}

TEST_F(FriendPageTest, TheSocialPageLogsInAndOutRatesAndOpensOnlyWebAddresses) {
    InProcessSocialLogin social(Poster());
    Launch();
    social.Initialize([](bool) {});
    // Registered after Launch and before the social page is opened, so the page finds this login
    // service when it wakes.
    Services::Set<SocialLoginService>(&social);
    ASSERT_TRUE(ClickButton(*engine, "btnSNS"));
    ASSERT_NE(HomeSNS::staticScript, nullptr);
    EXPECT_TRUE(IsShown("btnLoginFB"));
    EXPECT_FALSE(IsShown("btnLogoutFB"));
    ASSERT_TRUE(ClickButton(*engine, "btnLoginFB"));
    // The login answers through the queue, so the buttons change some frames after the click.
    ASSERT_TRUE(Pump([&] { return IsShown("btnLogoutFB"); }));
    EXPECT_FALSE(IsShown("btnLoginFB"));

    ASSERT_TRUE(ClickButton(*engine, "btnSharePage"));
    ASSERT_TRUE(Pump([&] { return !social.SharedLinks().empty(); }));
    EXPECT_EQ(social.SharedLinks().back(), HomeSNS::staticScript->addresses.storePage);

    ASSERT_TRUE(ClickButton(*engine, "btnRateApp5Star"));
    EXPECT_EQ(GameMaster::HaveShowReviewRate(), 1);
    ASSERT_FALSE(device.OpenedAddresses().empty());
    EXPECT_EQ(device.OpenedAddresses().back(), HomeSNS::staticScript->addresses.storePage);

    // Opened addresses are compared by count from here: an address refused by the page must leave
    // the number as it is.
    const std::size_t opened = device.OpenedAddresses().size();
    HomeSNS::staticScript->addresses.socialPage = "javascript:alert(1)";
    ASSERT_TRUE(ClickButton(*engine, "btnLikePage"));
    EXPECT_EQ(device.OpenedAddresses().size(), opened);

    // Gives the record an avatar and a link first, so that the logout has something to clear.
    nlohmann::ordered_json fields;
    fields["avatar"] = "https://social.test/a.png";
    fields["fb_link"] = "https://social.test/me";
    GameMaster::UpdateUserData(GameMaster::UserId(), fields);
    // Waits for the link and the avatar together: an empty link goes with an empty avatar. A
    // missing field reads as "?", so the fields must be emptied, not removed.
    const auto linkIs = [this](const std::string& link) {
        return ListUntil([&](auto done) { GameMaster::FindUserByIdFromDB(GameMaster::UserId(), done); },
                         [&](const auto& found) {
                             const auto& record = (*found)[GameMaster::UserId()];
                             return found && record.is_object() && record.value("fb_link", "?") == link &&
                                    record.value("avatar", "?") == (link.empty() ? "" : "https://social.test/a.png");
                         });
    };
    ASSERT_TRUE(linkIs("https://social.test/me"));
    ASSERT_TRUE(ClickButton(*engine, "btnLogoutFB"));
    // The buttons swap back on the click, while the record in the cloud is polled because it
    // changes later.
    EXPECT_TRUE(IsShown("btnLoginFB"));
    EXPECT_FALSE(social.IsLoggedIn());
    EXPECT_TRUE(linkIs(""));
}

TEST_F(FriendPageTest, AFriendsSocialLinkOpensOnlyWhenItIsAWebAddress) {
    Launch();
    Befriend(bob());
    ASSERT_TRUE(ClickButton(*engine, "btnFriend"));
    // Only the web address may be opened. The others cover a local file, a script and the word
    // null stored as text.
    const std::pair<const char*, bool> links[] = {{"file:///etc/passwd", false},
                                                  {"javascript:alert(1)", false},
                                                  {"null", false},
                                                  {"https://social.test/bob", true}};
    for (const auto& [link, isOpened] : links) {
        nlohmann::ordered_json fields;
        fields["fb_link"] = link;
        bob().client->userRecords().UpdateUserData(bob().id, fields);
        // The link is written without a reply, so it must be seen in the cloud before the tab is
        // opened again, or the row could show the link of the round before.
        ASSERT_TRUE(ListUntil([&](auto done) { GameMaster::FindUserByIdFromDB(bob().id, done); },
                              [&](const auto& found) {
                                  return found && (*found)[bob().id].is_object() &&
                                         (*found)[bob().id].value("fb_link", "") == link;
                              }));
        ASSERT_TRUE(ClickButton(*engine, "btnTabFriend"));
        // The old row may still be there after the tab click, so the wait is for a row that
        // carries this round's link.
        ASSERT_TRUE(Pump([&] {
            FriendEntry* row = EntryOf(Panel::Friends, bob().id);
            return row != nullptr && row->info().fbLink == link;
        }));
        // Counted anew in each round, so a link is judged only by what its own click opened.
        const std::size_t before = device.OpenedAddresses().size();
        ASSERT_TRUE(ClickChild(*EntryOf(Panel::Friends, bob().id), "imgFriendAvatar"));
        EXPECT_EQ(device.OpenedAddresses().size(), before + (isOpened ? 1 : 0)) << link;
    }
}

// ---- Rules without the cloud

TEST(InvitationJoinTest, AgeModeMapAndSourceDecideTheJoin) {
    using Action = InvitationJoin::Action;
    using Source = InvitationSource;
    // The first five fields go into the decision and the rest are expected from it. The room
    // offered is "r" in all rows; an empty age stands for a message without a usable stamp.
    struct Case {
        Source source;
        int type, mode;
        const char* map;
        std::optional<std::int64_t> age;
        Action action;
        bool isDirect;
        const char* room;
        int battleMode;
    };
    // Under 900 seconds a join is direct: mode 1 at 899 goes to room "r", at 900 it still joins
    // the map but without a room. Mode 3 can't do without its room, so it opens the battle page
    // instead. No age counts as too old. An unknown mode opens the battle page from a message but
    // does nothing from a notice, and so do notices of types 3 and 4.
    const Case cases[] = {
        {Source::Message, 2, 1, "Map_08", 899, Action::Join, true, "r", 1},
        {Source::Message, 2, 1, "Map_08", 900, Action::Join, false, "", 1},
        {Source::Message, 2, 2, "Map_50", 10, Action::Join, true, "r", 2},
        {Source::Message, 2, 2, "Map_50", 5000, Action::Join, false, "", 2},
        {Source::Message, 2, 3, "Map_16", 100, Action::Join, true, "r", 3},
        {Source::Message, 2, 3, "Map_16", 901, Action::OpenBattlePage, false, "", 0},
        {Source::Message, 2, 7, "Map_16", 1, Action::OpenBattlePage, false, "", 0},
        {Source::Message, 1, 0, "", 1, Action::OpenBattlePage, false, "", 0},
        {Source::Message, 2, 1, "Map_99", 1, Action::OpenBattlePage, false, "", 0},
        {Source::Message, 2, 1, "Map_08", std::nullopt, Action::Join, false, "", 1},
        {Source::Message, 2, 3, "Map_16", std::nullopt, Action::OpenBattlePage, false, "", 0},
        {Source::Notice, 2, 0, "Map_08", 1, Action::OpenBattlePage, false, "", 0},
        {Source::Notice, 2, 9, "Map_08", 1, Action::Nothing, false, "", 0},
        {Source::Notice, 3, 1, "Map_08", 1, Action::Nothing, false, "", 0},
        {Source::Notice, 4, 1, "Map_08", 1, Action::Nothing, false, "", 0},
        {Source::Notice, 1, 1, "", 1, Action::OpenBattlePage, false, "", 0},
        {Source::Notice, 2, 3, "Map_16", 900, Action::OpenBattlePage, false, "", 0},
    };
    for (const Case& c : cases) {
        const InvitationJoin join = DecideInvitationJoin(c.source, c.type, c.mode, c.map, "r", c.age);
        // Names the row in a failure, since all rows run through the same checks.
        const std::string what = std::string(c.source == Source::Message ? "message" : "notice") + " type " +
                                 std::to_string(c.type) + " mode " + std::to_string(c.mode) + " " + c.map;
        EXPECT_EQ(join.action, c.action) << what;
        // For the other actions the remaining fields of a row are only fillers and are not
        // compared.
        if (join.action != Action::Join) continue;
        EXPECT_EQ(join.isDirectToRoom, c.isDirect) << what;
        EXPECT_EQ(join.room, c.room) << what;
        EXPECT_EQ(join.battleMode, c.battleMode) << what;
        EXPECT_EQ(join.map, c.map) << what;
        EXPECT_EQ(join.isFriendRoom, c.mode == 3) << what;
    }
}

TEST(FriendRecordReadingTest, OtherUsersRecordsAreReadWithTypesCheckedAndDefaults) {
    // Mixes wrong and right types: a number as the name gives the default "Player", the text "12"
    // gives level 12, and a null link gives an empty one.
    const auto record = nlohmann::ordered_json::parse(
        R"({"name": 5, "level": "12", "avatar": "https://a.test/p.png", "fb_link": null,
            "policer_in_use": 0, "gangter_in_use": "3205", "uuid": "secret"})");
    const FriendInfoSimple entry = ReadFriendInfo("42", record, ProfileDefaults::Entry);
    EXPECT_EQ(entry.name, "Player");
    EXPECT_EQ(entry.level, 12);
    EXPECT_EQ(entry.fbLink, "");
    EXPECT_EQ(CharacterIconOf(entry, true), "Char_Icons/Char_Icon_3205") << "a chosen id of 0 gives the other";
    // An empty record shows the defaults of the search: no name and level 0, where an entry would
    // be called "Player".
    const FriendInfoSimple search = ReadFriendInfo("42", nlohmann::ordered_json::object(), ProfileDefaults::Search);
    EXPECT_EQ(search.name, "");
    EXPECT_EQ(search.level, 0);
    EXPECT_EQ(CharacterIconOf(search, false), "Char_Icons/Char_Icon_3201");
    // Both 0 and -1 count as no character, and with neither side chosen there is no icon at all.
    FriendInfoSimple none;
    none.policeId = 0;
    none.gangsterId = -1;
    EXPECT_FALSE(CharacterIconOf(none, true));

    // isShown says whether the message can be read at all, hasStamp whether its time is usable.
    // The two are separate because a bad time must not hide a message.
    struct Case {
        const char* json;
        bool isShown;
        bool hasStamp;
    };
    // The sender's id and the time may be numbers or digits in text. A time that is negative, far
    // too large or not a number is dropped and the message kept, and even the largest signed
    // 64-bit value is refused. Without a sender's id, with an empty one, or when the value is no
    // object, there is no message.
    const Case messages[] = {
        {R"({"friend_id": 100012, "type": 1, "time": 63900000000})", true, true},
        {R"({"friend_id": "100012", "time": "63900000000"})", true, true},
        {R"({"friend_id": 100012, "time": -5})", true, false},
        {R"({"friend_id": 100012, "time": 18446744073709551615})", true, false},
        {R"({"friend_id": 100012, "time": 9223372036854775807})", true, false},
        {R"({"friend_id": 100012, "time": 1.5e300})", true, false},
        {R"({"friend_id": 100012, "time": "soon"})", true, false},
        {R"({"type": 1, "time": 63900000000})", false, false},
        {R"({"friend_id": "", "time": 63900000000})", false, false},
        {R"([1, 2])", false, false},
    };
    for (const Case& c : messages) {
        const std::optional<FriendMessage> message = ReadFriendMessage("-Nk", nlohmann::ordered_json::parse(c.json));
        EXPECT_EQ(message.has_value(), c.isShown) << c.json;
        // A rejected message has no further fields to compare.
        if (!message) continue;
        // The id must come out as the same text whether it was stored as a number or as a string.
        EXPECT_EQ(message->userId, "100012") << c.json;
        EXPECT_EQ(message->time_.has_value(), c.hasStamp) << c.json;
    }
}

}  // namespace
}  // namespace sf::test
