// Writes of one device reach the database in the order they were issued, even on a
// network that lets a later request overtake an earlier one; reads and writes to
// unrelated nodes are not held back.
#include <gtest/gtest.h>

#include <deque>

#include "InProcessCloud.h"
#include "cloud/CloudWriteOrder.h"

namespace sf {
namespace {

using test::kInProcessRoot;

// Checks write ordering from the bottom up: path overlap by table, the queue by hand-held tickets,
// and then a whole client on a network that reverses every batch. In the fixture tests a request
// goes from the client into the network, stays there until a round delivers it to the in-process
// service, and is answered when the queue drains. A request the client holds back enters the
// network only once that answer has run, so a test may need several rounds to get everything
// through.
TEST(CloudWriteOrderPaths, NodesOverlapWhenOneIsTheOtherOrEnclosesIt) {
    // Nesting is listed in both directions because the arguments may come either way round. A
    // shared text prefix is not enough: users/7 and users/70 are siblings, since the match must
    // end at a slash.
    const struct {
        const char* a;
        const char* b;
        bool isOverlapping;
    } cases[] = {
        {"users/7", "users/7", true},
        {"users/7", "users/7/name", true},
        {"users/7/name", "users/7", true},
        {"users", "users/7/last_login", true},
        {"", "friends/1/2", true},  // the root holds everything
        {"users/7", "users/70", false},
        {"users/7/name", "users/7/name_search", false},
        {"friends/1/2", "friends/2/1", false},
        {"users/7", "friends/7", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSameOrNestedPath(c.a, c.b), c.isOverlapping) << c.a << " / " << c.b;
}

TEST(CloudWriteOrderQueue, ARequestWaitsForEveryEarlierOverlappingWriteOnly) {
    CloudWriteOrder order;
    std::vector<std::string> started;
    std::map<std::string, CloudWriteOrder::Ticket> tickets;
    const auto add = [&](const std::string& name, const std::string& path, bool isWrite) {
        order.Add(path, isWrite, [&, name](CloudWriteOrder::Ticket ticket) {
            started.push_back(name);
            tickets[name] = ticket;
        });
    };
    // Only sync, friend and block read can start at once. Login and the profile read lie on the
    // sync's node, rename also has to wait for login, and stamp lies inside rename's node.
    add("sync", "users/7", true);
    add("login", "users/7/last_login", true);
    add("friend", "friends/7/8", true);
    add("profile read", "users/7", false);
    add("block read", "BlackList/7", false);
    add("rename", "users/7", true);
    add("stamp", "users/7/msg_num", true);
    EXPECT_EQ(started, (std::vector<std::string>{"sync", "friend", "block read"}));
    // Ticket 0 marks a read, which has nothing to finish. The lookup would also give 0 for a name
    // that never started, so the check of the started list has to come first.
    EXPECT_EQ(tickets["block read"], 0u);

    // The stamp overlaps only the rename's node, but the rename is still waiting, so it waits too.
    order.Finish(tickets["sync"]);
    EXPECT_EQ(started.back(), "login");
    // Login was the last write in the way of both the profile read and the rename, so this one
    // call starts the two in the order they were added.
    order.Finish(tickets["login"]);
    // Nothing waits for a read.
    EXPECT_EQ(started,
              (std::vector<std::string>{"sync", "friend", "block read", "login", "profile read", "rename"}));
    order.Finish(tickets["rename"]);
    EXPECT_EQ(started.back(), "stamp");
    order.Finish(tickets["stamp"]);
    order.Finish(tickets["friend"]);
    order.Finish(tickets["friend"]);  // a second answer changes nothing
    // The two reads were never finished, so zero also shows that reads are not counted.
    EXPECT_EQ(order.Unfinished(), 0u);
}

// A loaded network: requests stay in flight until the test delivers them, and of
// those in flight at once the newest reaches the server first.
class OvertakingNetwork : public HttpClient {
public:
    OvertakingNetwork(HttpHandler handler, PostToMainThread post)
        : server(std::move(handler), std::move(post)) {}

    void Send(HttpRequest request, HttpCallback callback) override {
        inFlight.push_back({std::move(request), std::move(callback)});
    }
    std::vector<std::string> InFlightAddresses() const {
        std::vector<std::string> addresses;
        for (const auto& [request, callback] : inFlight)
            addresses.push_back(std::string(HttpMethodName(request.method)) + " " +
                                AddressForLog(request.url));
        return addresses;
    }
    // Delivers what is in flight now, newest first, and runs the answers.
    void DeliverRound(test::MainThreadQueue& queue) {
        // Answers can release held requests, which land in inFlight while the queue drains.
        // Swapping the batch out first leaves those for the next round.
        std::deque<std::pair<HttpRequest, HttpCallback>> batch;
        batch.swap(inFlight);
        for (auto entry = batch.rbegin(); entry != batch.rend(); ++entry)
            server.Send(std::move(entry->first), std::move(entry->second));
        queue.Drain();
    }
    // Rounds until nothing is left in flight.
    void DeliverAll(test::MainThreadQueue& queue) {
        while (!inFlight.empty()) DeliverRound(queue);
    }

    InProcessHttpClient server;

private:
    std::deque<std::pair<HttpRequest, HttpCallback>> inFlight;
};

struct CloudWriteOrderTest : ::testing::Test {
    void SetUp() override {
        std::optional<UserCreationResult> created;
        cloud.userCreation().InitUserData([&](UserCreationResult result) { created = result; });
        network.DeliverAll(queue);
        ASSERT_EQ(created, UserCreationResult::Created);
        userId = GameMaster::UserId();
    }
    CloudJson Record() {
        cloudd::CloudRequest request;
        request.method = "GET";
        request.path = "/users/" + userId + ".json";
        request.parameters.emplace("auth", test::kOperatorToken);
        return CloudJson::parse(service->Handle(request).body);
    }

    test::TemporaryFolder folder{"squadfall-write-order"};
    std::unique_ptr<cloudd::CloudService> service = test::OpenCloudService(folder.Path());
    test::MainThreadQueue queue;
    OvertakingNetwork network{test::CloudHandler(*service), queue.Poster()};
    test::TestHub hub{"device-A"};
    CloudClient cloud{
        network,
        {kInProcessRoot, kInProcessRoot + "getCurrTime", "device-A", [this] { return hub.now; }, 5},
        queue.Poster(),
        nullptr};
    std::string userId;
};

TEST_F(CloudWriteOrderTest, ARenameIssuedAfterTheDailySyncIsTheNameThatStays) {
    // The home's daily sync carries the whole profile, the old name included; the
    // player renames before its answer is back.
    const CloudJson sync = {
        {"level", 4}, {"name", GameMaster::UserName()}, {"name_search", "player"}, {"coin", 350}};
    cloud.userRecords().UpdateUserData(userId, sync);
    cloud.userRecords().UpdateLastLogin(userId);
    // These three writes overlap, so they go out one per round. Sent together they would be
    // delivered in reverse, and the sync would land last and bring the old name back.
    cloud.userRecords().UpdateUserData(userId, {{"name", "Quiet Lynx"}, {"name_search", "quiet lynx"}});
    network.DeliverAll(queue);

    const CloudJson record = Record();
    EXPECT_EQ(record["name"], "Quiet Lynx");
    EXPECT_EQ(record["name_search"], "quiet lynx");
    // Level and coin come from the sync alone; they survive because an update merges its fields
    // into the record instead of replacing it.
    EXPECT_EQ(record["level"], 4);
    EXPECT_EQ(record["coin"], 350);
    EXPECT_EQ(record["last_login"], hub.now);
}

TEST_F(CloudWriteOrderTest, AReadSeesEarlierWritesAndUnrelatedRequestsAreNotHeldBack) {
    cloud.userRecords().UpdateUserData(userId, {{"level", 2}});
    cloud.friendRecords().SendFriendRequest("4242");
    cloud.database().GetHttpRequest(cloud.database().paths().BlackListEntry(userId), nullptr);
    std::optional<CloudJson> read;
    cloud.userRecords().GetUserInfoFromDB(userId,
                                          [&](const auto& record, const std::string&) { read = record; });
    // Taken before anything is delivered. The read of the user's own record is missing because the
    // write to that node is unanswered, while the friend request's two writes and the unrelated
    // read are already out.
    const std::vector<std::string> inFlight = network.InFlightAddresses();
    EXPECT_EQ(inFlight,
              (std::vector<std::string>{"POST " + kInProcessRoot + "users/" + userId + ".json",
                                        "PUT " + kInProcessRoot + "friend_requests/4242/" + userId + ".json",
                                        "PUT " + kInProcessRoot + "user_requesteds/" + userId + "/4242.json",
                                        "GET " + kInProcessRoot + "BlackList/" + userId + ".json"}));
    network.DeliverAll(queue);
    ASSERT_TRUE(read);
    EXPECT_EQ((*read)["level"], 2);
}

TEST_F(CloudWriteOrderTest, AWriteLostOnTheWayReleasesTheOneHeldBehindIt) {
    cloud.userRecords().UpdateUserData(userId, {{"level", 2}});
    cloud.userRecords().UpdateUserData(userId, {{"level", 3}});
    network.server.SetReachable(false);
    // The first write fails in this round. The one request then in flight is the second write; if
    // only a successful answer released it, it would still be held and the count would be 0.
    network.DeliverRound(queue);
    EXPECT_EQ(network.InFlightAddresses().size(), 1u);
    network.server.SetReachable(true);
    network.DeliverAll(queue);
    EXPECT_EQ(Record()["level"], 3);
}

}  // namespace
}  // namespace sf
