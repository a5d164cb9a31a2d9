// The real cloudd binary against clients that hold connections without finishing a
// request: it keeps answering the others, closes the slow ones after their timeouts,
// caps the connections of one address, and answers pipelined requests in order.
// (How fast it answers while 10,000 connections are held is measured by the cloudd bench.)
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "CloudTestSupport.h"

namespace sf::cloudd::test {
namespace {

// A blocking loopback connection from a chosen source address (all of 127/8 is local).
class RawConnection {
public:
    RawConnection(const std::string& source, int port) {
        descriptor = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, source.c_str(), &local.sin_addr);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(static_cast<uint16_t>(port));
        ::inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
        const bool isConnected =
            ::bind(descriptor, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
            ::connect(descriptor, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0;
        if (!isConnected) {
            ::close(descriptor);
            descriptor = -1;
        }
    }
    ~RawConnection() {
        if (descriptor >= 0) ::close(descriptor);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool IsOpen() const { return descriptor >= 0; }
    bool Send(std::string_view bytes) const {
        return ::send(descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }
    // What arrives within the wait, up to the peer closing (isClosed) or the wait ending.
    std::string Receive(int waitMilliseconds, bool* isClosed = nullptr) const {
        std::string received;
        if (isClosed != nullptr) *isClosed = false;
        while (true) {
            pollfd ready{descriptor, POLLIN, 0};
            if (::poll(&ready, 1, waitMilliseconds) <= 0) return received;
            char bytes[4096];
            const ssize_t count = ::recv(descriptor, bytes, sizeof bytes, 0);
            if (count <= 0) {
                if (isClosed != nullptr) *isClosed = true;
                return received;
            }
            received.append(bytes, static_cast<size_t>(count));
        }
    }

private:
    int descriptor = -1;
};

std::string SourceAddress(int number) { return "127.0.0." + std::to_string(2 + number % 200); }

bool IsAnsweredAtAll(int port) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(5);
    client.set_read_timeout(5);
    const auto answer = client.Get("/LastUserId.json");
    return answer && answer->status == 200;
}

// A thread-per-connection front is stopped by as many slow clients as it has threads.
TEST(SlowClientsTest, HeldAndSlowConnectionsDoNotStarveOtherRequests) {
    TemporaryFolder folder{"cloudd-test"};
    const std::unique_ptr<CloudServerProcess> server = StartServer(folder.Path());
    ASSERT_TRUE(server->IsRunning());
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 2070; ++i) {
        held.push_back(std::make_unique<RawConnection>(SourceAddress(i), server->Port()));
        ASSERT_TRUE(held.back()->IsOpen()) << i;
        // The first 70 start a request and never finish its header; the rest say nothing.
        if (i < 70) {
            ASSERT_TRUE(held.back()->Send("G"));
        }
    }
    for (int round = 0; round < 5; ++round) EXPECT_TRUE(IsAnsweredAtAll(server->Port())) << round;
    for (int i = 0; i < 70; i += 7) held[i]->Send("E");  // one more byte now and then
    EXPECT_TRUE(IsAnsweredAtAll(server->Port()));
}

TEST(SlowClientsTest, TimeoutsCloseConnectionsThatHoldTheServer) {
    TemporaryFolder folder{"cloudd-test"};
    const auto server = std::make_unique<CloudServerProcess>(
        CLOUDD_BINARY, folder.Path(), kOperatorToken,
        std::vector<std::string>{"--rules", DefaultRulesFile(), "--threads", "2", "--idle-timeout", "0.3",
                                 "--header-timeout", "0.3", "--body-timeout", "0.3",
                                 "--max-connections-per-address", "4"});
    ASSERT_TRUE(server->IsRunning());
    const int port = server->Port();
    // Idle, header cut short, body cut short: each is closed without an answer.
    const std::vector<std::string> starts = {
        "", "GET /LastUserId.json HTTP/1.1\r\nHost: x\r\n",
        "PUT /a.json HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\n12"};
    for (const std::string& start : starts) {
        RawConnection connection("127.0.0.2", port);
        ASSERT_TRUE(connection.IsOpen());
        ASSERT_TRUE(start.empty() || connection.Send(start));
        bool isClosed = false;
        const std::string answer = connection.Receive(10000, &isClosed);
        EXPECT_TRUE(isClosed) << start;
        EXPECT_EQ(answer, "") << start;
    }
}

TEST(SlowClientsTest, OneAddressGetsOnlyItsShareOfConnections) {
    TemporaryFolder folder{"cloudd-test"};
    const auto server = std::make_unique<CloudServerProcess>(
        CLOUDD_BINARY, folder.Path(), kOperatorToken,
        std::vector<std::string>{"--rules", DefaultRulesFile(), "--max-connections-per-address", "4"});
    ASSERT_TRUE(server->IsRunning());
    const int port = server->Port();
    // A fifth connection from one address is closed at once; other addresses still get in.
    std::vector<std::unique_ptr<RawConnection>> capped;
    for (int i = 0; i < 4; ++i) capped.push_back(std::make_unique<RawConnection>("127.0.0.3", port));
    ASSERT_TRUE(capped.back()->Send("GET /LastUserId.json HTTP/1.1\r\nHost: x\r\n\r\n"));
    ASSERT_NE(capped.back()->Receive(300).find("1000"), std::string::npos);  // all four are taken
    RawConnection fifth("127.0.0.3", port);
    bool isClosed = false;
    fifth.Receive(10000, &isClosed);
    EXPECT_TRUE(isClosed);
    RawConnection other("127.0.0.4", port);
    ASSERT_TRUE(other.Send("GET /LastUserId.json HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    EXPECT_NE(other.Receive(10000).find("\r\n\r\n1000"), std::string::npos);
}

TEST(SlowClientsTest, PipelinedRequestsAreAnsweredInOrderAndOversizedOnesRefused) {
    TemporaryFolder folder{"cloudd-test"};
    const std::unique_ptr<CloudServerProcess> server = StartServer(folder.Path());
    ASSERT_TRUE(server->IsRunning());
    RawConnection connection("127.0.0.1", server->Port());
    // A write waiting for the disk is answered before the read sent after it.
    ASSERT_TRUE(
        connection.Send("PUT /LastUserId.json HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\n\r\n1001"
                        "GET /LastUserId.json HTTP/1.1\r\nHost: x\r\n\r\n"
                        "GET /getCurrTime HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    const std::string answers = connection.Receive(10000);
    const size_t put = answers.find("\r\n\r\n1001"), get = answers.find("\r\n\r\n1001", put + 1),
                 time = answers.find("text/plain");
    ASSERT_NE(put, std::string::npos) << answers;
    ASSERT_NE(get, std::string::npos) << answers;
    EXPECT_NE(answers.find("X-Cloud-Claim"), std::string::npos);
    EXPECT_LT(get, time);
    EXPECT_NE(time, std::string::npos);

    RawConnection oversized("127.0.0.1", server->Port());
    ASSERT_TRUE(oversized.Send("GET /" + std::string(20000, 'a') + ".json HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_EQ(oversized.Receive(10000).rfind("HTTP/1.1 431", 0), 0u);
    RawConnection garbage("127.0.0.1", server->Port());
    ASSERT_TRUE(garbage.Send("HELLO\r\n\r\n"));
    const std::string refusal = garbage.Receive(10000);
    EXPECT_EQ(refusal.rfind("HTTP/1.1 400", 0), 0u) << refusal;
    EXPECT_NE(refusal.find("{\"error\""), std::string::npos);
}

}  // namespace
}  // namespace sf::cloudd::test
