// The push relay of the real cloudd binary: three devices with their notification
// streams open, every kind of push delivered with its exact payload, and the pushes
// the relay must refuse (a forged sender, an unrelated receiver, a receiver without a
// token) answered 403 with nothing delivered.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

#include "CloudTestSupport.h"
#include "cloudd/front/HttpFront.h"

namespace sf::cloudd::test {
namespace {

using namespace std::chrono_literals;

// One notification stream read over a plain socket: the answer's head, then events.
class StreamReader {
public:
    // Connects, asks for the stream and blocks until the whole answer head is in, so a finished
    // reader with a good head is already being served. A failure at any step returns early with an
    // empty head; tests notice it by looking for the status in Head().
    StreamReader(int port, const std::string& token) {
        descriptor = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return;
        const std::string request =
            "GET /push/stream?push_token=" + token + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\n\r\n";
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; without it SIGPIPE
        // would end the whole test program. A short send counts as failure.
        if (::send(descriptor, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
            return;
        // The 2 s apply to each read, not to the head as a whole.
        while (received.find("\r\n\r\n") == std::string::npos) {
            if (!ReadSome(2s)) return;
        }
        const size_t end = received.find("\r\n\r\n");
        head = received.substr(0, end);
        // Drops the head and its blank line (4 bytes) but keeps what follows, because one recv may
        // bring the head together with the first events.
        received.erase(0, end + 4);
    }
    // The reader owns the descriptor, so a copy would close it twice; share it by pointer or
    // reference. Closing is also how a test hangs up on the server.
    ~StreamReader() {
        if (descriptor >= 0) ::close(descriptor);
    }

    const std::string& Head() const { return head; }

    // Whether text arrives (events and comments alike) within wait.
    bool Receives(std::string_view text, std::chrono::milliseconds wait) {
        // One deadline covers all reads, so heartbeats that keep arriving cannot stretch the wait.
        // The text found stays in the buffer: a second call for the same text succeeds at once.
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (received.find(text) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            // The check for time left must come before the read, since poll takes a negative
            // timeout as wait forever. Less than a millisecond left is cut to 0 and counts as
            // expired.
            if (left <= 0ms || !ReadSome(left)) return false;
        }
        return true;
    }

    // The payload of the next event (its data lines joined), or nothing when none came in time.
    std::optional<std::string> NextEvent(std::chrono::milliseconds wait) {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (true) {
            // A blank line ends an event. Blocks already buffered are handled before the deadline
            // is looked at, so an event that came in with an earlier read is never lost to a
            // timeout.
            const size_t end = received.find("\n\n");
            if (end != std::string::npos) {
                const std::string block = received.substr(0, end);
                // The block is consumed before it is parsed, so a skipped comment is not met again
                // on the next round.
                received.erase(0, end + 2);
                std::string payload;
                bool hasData = false;
                size_t start = 0;
                // For the 15 characters of "data: a\ndata: b" the lines start at 0 and 8, and the
                // next start, 16, ends the loop; the payload is "a\nb".
                while (start <= block.size()) {
                    size_t lineEnd = block.find('\n', start);
                    if (lineEnd == std::string::npos) lineEnd = block.size();
                    const std::string line = block.substr(start, lineEnd - start);
                    if (line.rfind("data: ", 0) == 0) {
                        // The line break goes only between data lines. FriendPayload spans three
                        // lines, so its exact comparison depends on this join.
                        if (hasData) payload += '\n';
                        payload += line.substr(6);
                        hasData = true;
                    }
                    start = lineEnd + 1;
                }
                // Tests the flag and not the text, so an event with an empty payload is still
                // returned as an event.
                if (hasData) return payload;
                continue;  // a comment (the heartbeat)
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left <= 0ms || !ReadSome(left)) return std::nullopt;
        }
    }

private:
    // Appends whatever one recv yields, which may be part of an event or several. False means a
    // timeout, an error or a stream closed by the peer, so callers cannot tell a silent stream
    // from a closed one.
    bool ReadSome(std::chrono::milliseconds wait) {
        pollfd poll{descriptor, POLLIN, 0};
        if (::poll(&poll, 1, static_cast<int>(wait.count())) <= 0) return false;
        char chunk[4096];
        const ssize_t count = ::recv(descriptor, chunk, sizeof chunk, 0);
        if (count <= 0) return false;
        received.append(chunk, static_cast<size_t>(count));
        return true;
    }

    int descriptor = -1;
    std::string received, head;
};

// The values index tokens, pushTokens and streams and are added to the first user id, so they must
// stay consecutive from 0. Dan must stay last, as streams has no slot for him.
enum User { kAnn, kBob, kCid, kDan };

// Gives each test its own folder, server process, four users and three open streams. SetUp works
// in a fixed order: create the users, seed their relations as operator, then register push tokens
// and open the streams.
class PushRelayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The temporary stream is closed at the end of this statement, so the key is on disk
        // before the server starts and reads it.
        std::ofstream(directory.Path() / "relay-key") << "relay-key-for-tests-only\n";
        server = std::make_unique<CloudServerProcess>(
            CLOUDD_BINARY, directory.Path(), kOperatorToken,
            std::vector<std::string>{"--rules", DefaultRulesFile(), "--relay-key-file",
                                     (directory.Path() / "relay-key").string()});
        ASSERT_TRUE(server->IsRunning());
        httplib::Client client = Connect();
        // The operator sets the counter back to 1000 for each user, which makes 1001 a valid raise
        // every time; otherwise the second user's raise would not be counter + 1. The raise
        // answers a claim in a header, and the creation presents it.
        for (int user = kAnn; user <= kDan; ++user) {
            ASSERT_EQ(client.Put("/LastUserId.json?auth=" + std::string(kOperatorToken), "1000", "application/json")
                          ->status,
                      200);
            const auto raised = client.Put("/LastUserId.json", "1001", "application/json");
            ASSERT_TRUE(raised);
            const auto created = client.Put("/users/" + Id(User(user)) + ".json?claim=" +
                                                raised->get_header_value(kClaimHeader),
                                            R"({"name": "U"})", "application/json");
            ASSERT_TRUE(created);
            ASSERT_EQ(created->status, 200) << created->body;
            tokens[user] = created->get_header_value(kTokenHeader);
        }
        // Ann and Bob are friends, so are Ann and Dan; Bob has asked Cid to be friends.
        const auto seeded = client.Patch("/.json?auth=" + std::string(kOperatorToken), R"({
            "friends/100012/100013": true, "friends/100013/100012": true,
            "friends/100012/100015": true, "friends/100015/100012": true,
            "friend_requests/100014/100013": true, "user_requesteds/100013/100014": true})",
                                         "application/json");
        ASSERT_TRUE(seeded);
        ASSERT_EQ(seeded->status, 200);
        // Stops before Dan, who thus has a cloud token but no push token; the refusal test needs
        // such a friend of Ann.
        for (int user = kAnn; user <= kCid; ++user) {
            const auto registered = client.Post("/push/register?auth=" + tokens[user], "", "application/json");
            ASSERT_TRUE(registered);
            ASSERT_EQ(registered->status, 200) << registered->body;
            pushTokens[user] = Json::parse(registered->body).at("push_token").get<std::string>();
            // The constructor returns only once the head is in, so no test can push before the
            // receiver's stream has been answered.
            streams[user] = std::make_unique<StreamReader>(server->Port(), pushTokens[user]);
            ASSERT_NE(streams[user]->Head().find("200"), std::string::npos) << streams[user]->Head();
            ASSERT_NE(streams[user]->Head().find("text/event-stream"), std::string::npos);
        }
    }

    httplib::Client Connect() const {
        httplib::Client client("127.0.0.1", server->Port());
        client.set_keep_alive(true);
        return client;
    }
    // kAnn (0) gives 100012 and kDan (3) gives 100015, the ids written out in the seeded
    // relations.
    static std::string Id(User user) { return std::to_string(100012 + user); }

    // The relay's status for this payload sent with the sender's cloud token.
    int Push(User sender, const std::string& payload) {
        // A transport failure gives -1, which no expected status equals, so it shows up as a
        // failed comparison and not as a refusal.
        httplib::Client client = Connect();
        const auto answer = client.Post("/push/send?auth=" + tokens[sender], payload, "application/json");
        return answer ? answer->status : -1;
    }

    // Members are destroyed in reverse order: the streams hang up first, then the server goes, and
    // the folder it writes to goes last. Keep this order.
    TemporaryFolder directory{"cloudd-test"};
    std::unique_ptr<CloudServerProcess> server;
    std::array<std::string, 4> tokens, pushTokens;
    std::array<std::unique_ptr<StreamReader>, 3> streams;
};

// The escaped quotes, the spacing and the two line breaks are part of the check: a relay that
// parsed the payload and wrote it out anew would fail the exact comparison.
std::string FriendPayload(const std::string& type, const std::string& from, const std::string& to) {
    return R"({"notification": {"title": "Play", "body": "Ann \"the best\" asks", "badge": "1"},
  "data": {"msg_id": "-Nkey", "friend_id": ")" +
           from + R"(", "type": ")" + type + R"(", "mode": "2", "map": "Map_08", "room": "r1", "time": "63900000000"},
  "to": ")" + to + R"("})";
}

// friendId is not always the sender: type 3 carries the id of the user who asks, type 4 that of
// the receiver whose request is accepted.
std::string RequestPayload(const std::string& type, const std::string& friendId, const std::string& to) {
    return R"({"notification":{"title":"Friend Request","body":"Bob send friend request to you!","badge":"1"},"data":{"friend_id":")" +
           friendId + R"(","type":")" + type + R"(","time":"63900000001"},"to":")" + to + R"("})";
}

// The first two cases rest on the seeded friendship, the last two on Bob's pending request to Cid.
// Both of the latter succeed in turn, so a push does not use the request up.
TEST_F(PushRelayTest, EveryKindReachesItsReceiverWithTheExactPayload) {
    struct Case {
        User sender, receiver;
        std::string payload;
    };
    const std::vector<Case> cases = {
        {kBob, kAnn, FriendPayload("1", Id(kBob), Id(kAnn))},
        {kAnn, kBob, FriendPayload("2", Id(kAnn), Id(kBob))},
        {kBob, kCid, RequestPayload("3", Id(kBob), Id(kCid))},
        // An acceptance names the user whose request it accepts.
        {kCid, kBob, RequestPayload("4", Id(kBob), Id(kBob))},
    };
    for (const Case& push : cases) {
        ASSERT_EQ(Push(push.sender, push.payload), 200) << push.payload;
        const std::optional<std::string> event = streams[push.receiver]->NextEvent(1s);
        ASSERT_TRUE(event.has_value()) << push.payload;
        EXPECT_EQ(*event, push.payload);
    }
    // Each case took its event out of the buffer, so anything still arriving here is a duplicate
    // or a push to the wrong device.
    for (const auto& stream : streams) EXPECT_FALSE(stream->NextEvent(200ms).has_value());
}

// Payloads address a user id, not a push token, so the relay itself must choose the newest token.
// The fresh stream is opened before the push; the old one must then yield nothing, whether it was
// closed or just stays silent.
TEST_F(PushRelayTest, ANewTokenRetiresTheStreamsOfTheOldOne) {
    httplib::Client client = Connect();
    const auto registered = client.Post("/push/register?auth=" + tokens[kAnn], "", "application/json");
    ASSERT_TRUE(registered);
    ASSERT_EQ(registered->status, 200);
    const std::string renewed = Json::parse(registered->body).at("push_token").get<std::string>();
    ASSERT_NE(renewed, pushTokens[kAnn]);
    StreamReader fresh(server->Port(), renewed);
    ASSERT_NE(fresh.Head().find("200"), std::string::npos);
    const std::string payload = FriendPayload("1", Id(kBob), Id(kAnn));
    ASSERT_EQ(Push(kBob, payload), 200);
    EXPECT_EQ(fresh.NextEvent(1s), payload);
    EXPECT_FALSE(streams[kAnn]->NextEvent(300ms).has_value());
}

// Runs the front inside the test, which lets it shorten the heartbeat to 50 ms and read the
// relay's count of open streams.
TEST(PushStreamFrontTest, AnIdleStreamHearsTheHeartbeat) {
    TemporaryFolder folder{"cloudd-test"};
    CloudSettings settings;
    settings.dataDirectory = (folder.Path() / "db").string();
    settings.rules = DefaultRules();
    settings.relayKey = "relay-key-for-tests-only";
    std::unique_ptr<CloudService> service = CloudService::Open(std::move(settings));
    ASSERT_NE(service, nullptr);
    HttpFrontSettings frontSettings;
    frontSettings.isLoggingRequests = false;
    frontSettings.streamHeartbeat = 50ms;
    HttpFront front(*service, frontSettings);
    // Port 0 lets the system pick a free port; Bind returns the one chosen.
    const int port = front.Bind("127.0.0.1", 0);
    ASSERT_GT(port, 0);
    // From here to the join use EXPECT, not ASSERT: an early return would destroy a joinable
    // thread, which terminates the program.
    std::thread loop([&front] { front.Run(); });
    {
        StreamReader stream(port, service->pushRelay().MintToken("100012"));
        EXPECT_NE(stream.Head().find("text/event-stream"), std::string::npos);
        // Uses Receives because NextEvent skips comments, and the heartbeat is one. The end of
        // this block closes the stream, which the count below relies on.
        EXPECT_TRUE(stream.Receives(": keep-alive\n\n", 2s));
    }
    // The closed peer's stream is gone from the relay.
    for (int wait = 0; wait < 200 && service->pushRelay().OpenStreamCount() > 0; ++wait)
        std::this_thread::sleep_for(10ms);
    // The server learns of the hang-up on its own time, so the loop above gives it up to 200 waits
    // of 10 ms, about 2 s.
    EXPECT_EQ(service->pushRelay().OpenStreamCount(), 0u);
    front.Stop();
    loop.join();
}

TEST_F(PushRelayTest, RefusedPushesDeliverNothing) {
    // The forged rows use pairs that are really related, so only the sender is wrong. In the
    // unrelated rows the sender is honest: Bob accepting Cid fails because the pending request
    // runs from Bob to Cid, and type 9 fails even between friends.
    const std::vector<std::pair<User, std::string>> refused = {
        // Forged senders: the payload names someone other than the token's user.
        {kCid, FriendPayload("1", Id(kBob), Id(kAnn))},
        {kAnn, RequestPayload("3", Id(kBob), Id(kCid))},
        {kCid, RequestPayload("4", Id(kCid), Id(kBob))},
        // Unrelated receivers: no friendship, no pending request.
        {kCid, FriendPayload("1", Id(kCid), Id(kAnn))},
        {kAnn, RequestPayload("3", Id(kAnn), Id(kCid))},
        {kBob, RequestPayload("4", Id(kCid), Id(kCid))},
        {kAnn, RequestPayload("9", Id(kAnn), Id(kBob))},
        // Dan, Ann's friend, never registered a push token.
        {kAnn, FriendPayload("1", Id(kAnn), Id(kDan))},
    };
    for (const auto& [sender, payload] : refused) EXPECT_EQ(Push(sender, payload), 403) << payload;
    // A token put into the record by hand is not one the relay issued.
    httplib::Client client = Connect();
    ASSERT_EQ(client.Put("/users/100015/push_token.json?auth=" + tokens[kDan], "\"" + pushTokens[kAnn] + "\"",
                         "application/json")
                  ->status,
              200);
    // Dan's record now holds Ann's push token, yet the push is still refused, and the silence
    // checked next includes Ann's stream, where it would otherwise land.
    EXPECT_EQ(Push(kAnn, FriendPayload("1", Id(kAnn), Id(kDan))), 403);
    for (const auto& stream : streams) EXPECT_FALSE(stream->NextEvent(300ms).has_value());

    // No token, an unknown one, a payload that is not an object, an unknown stream.
    EXPECT_EQ(client.Post("/push/send", FriendPayload("1", Id(kBob), Id(kAnn)), "application/json")->status, 401);
    EXPECT_EQ(client.Post("/push/send?auth=nope", FriendPayload("1", Id(kBob), Id(kAnn)), "application/json")->status,
              401);
    // Bob's token is good here, so the 400 is about the body alone.
    EXPECT_EQ(Push(kBob, "[1, 2]"), 400);
    // The token starts with Ann's real id, so a known user is not enough. The refusal comes as a
    // complete answer, which lets a plain Get return.
    EXPECT_EQ(client.Get("/push/stream?push_token=100012.00.00")->status, 403);
}

}  // namespace
}  // namespace sf::cloudd::test
