/*
 * Tests both HTTP clients and the address helpers they rely on. The curl client talks to real
 * sockets on the loopback interface, served by threads inside the test, while the in-process
 * client hands requests straight to a handler function. Both deliver answers by posting to a
 * MainThreadQueue, so a callback runs when the test drains that queue and not before. State
 * touched by a server thread and the test thread is guarded by a mutex, and servers must release
 * waiting handlers before they are joined.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "MainThreadQueue.h"
#include "base/Log.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/http/InProcessHttpClient.h"
#include "platform/http/Url.h"

namespace sf {
namespace {

// A cpp-httplib server on a free loopback port for the length of one test.
class LoopbackServer {
public:
    // Binding happens before the thread starts, so the port is known as soon as the constructor
    // returns and Url can be used at once.
    LoopbackServer() {
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // A stop() that comes before the listening loop has started is lost and the join
        // would hang, as it did for a test that sends nothing on a loaded machine.
        const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The time limit keeps a server that fails to start from blocking the whole run; the test
        // then goes on and fails on its own requests.
        while (!server.is_running() && std::chrono::steady_clock::now() < guard)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The order matters. A handler still blocked in WaitForRelease would keep the listening thread
    // from finishing, so waiting handlers are released first, then the server is stopped, and then
    // the thread is joined.
    ~LoopbackServer() {
        ReleaseSlowAnswers();
        server.stop();
        thread.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    // Handlers that wait here stand for a server that answers too late.
    void WaitForRelease() {
        // The predicate makes a release that came before the wait count as well, and it guards
        // against spurious wake-ups.
        std::unique_lock lock(mutex);
        released.wait(lock, [this] { return isReleased; });
    }
    void ReleaseSlowAnswers() {
        std::lock_guard lock(mutex);
        // The flag is not set back, so handlers that arrive after the release pass straight
        // through.
        isReleased = true;
        released.notify_all();
    }

    httplib::Server server;

private:
    int port = 0;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable released;
    bool isReleased = false;
};

// Accepts one connection and answers bytes that are not HTTP.
class GarbageServer {
public:
    // The address leaves the port at 0, so the system picks a free one and getsockname reads it
    // back. Listening starts before the thread, so a client can connect even if accept has not
    // been reached yet.
    GarbageServer() {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        listen(listener, 4);
        thread = std::thread([this] {
            const int connection = accept(listener, nullptr, nullptr);
            if (connection < 0) return;
            char buffer[4096];
            // The request is read first because closing a socket with unread data can reset the
            // connection, and the client might then lose the garbage it is meant to see.
            [[maybe_unused]] const auto received = recv(connection, buffer, sizeof(buffer), 0);
            const char garbage[] = "\x01\x02 this is not a web server \xff\xfe\r\n\r\n";
            // The size is reduced by one to leave out the string's closing zero. MSG_NOSIGNAL
            // turns a client that has already hung up into an error code instead of a SIGPIPE that
            // would end the process.
            [[maybe_unused]] const auto sent = send(connection, garbage, sizeof(garbage) - 1, MSG_NOSIGNAL);
            close(connection);
        });
    }
    ~GarbageServer() {
        // On Linux shutdown wakes a thread blocked in accept, which then returns a negative value
        // and ends the thread. If no client ever connected, close alone could leave the join below
        // waiting forever.
        shutdown(listener, SHUT_RDWR);
        close(listener);
        thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/node.json"; }

private:
    int listener = -1;
    int port = 0;
    std::thread thread;
};

// A loopback port nobody listens on: bound once to learn a free number, then closed.
int ClosedLoopbackPort() {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in the address is 0, so the system chooses one. The socket is not put into
    // listening state, so a later connection to that number is refused.
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    return ntohs(address.sin_port);
}

// Members are destroyed in reverse order, so the client goes first, then the server, and the queue
// that the client posts to goes last. Keep that order when adding members.
class CurlHttpClientTest : public ::testing::Test {
protected:
    // Makes the asynchronous client look synchronous: it sends, then drains the queue on the
    // calling thread until the callback has filled in the answer. The callback writes to a local
    // variable, so the wait has to happen before returning.
    HttpResponse SendAndWait(HttpRequest request) {
        std::optional<HttpResponse> answer;
        client.Send(std::move(request), [&](const HttpResponse& response) { answer = response; });
        EXPECT_TRUE(queue.DrainUntil([&] { return answer.has_value(); }));
        // When no answer came, the failed EXPECT above has recorded it, and an empty response is
        // returned instead of reading an empty optional.
        return answer.value_or(HttpResponse{});
    }

    test::MainThreadQueue queue;
    LoopbackServer server;
    CurlHttpClient client{queue.Poster()};
};

TEST_F(CurlHttpClientTest, EachMethodCarriesItsBodyHeadersAndQueryAndReadsTheAnswer) {
    struct Seen {
        std::string method, body, header, query, contentType;
    };
    // The handler fills seen on a server thread while the test reads it on its own, so both sides
    // take this lock.
    std::mutex mutex;
    Seen seen;
    const auto record = [&](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex);
        seen = {request.method, request.body, request.get_header_value("X-Game"),
                request.get_param_value("orderBy"), request.get_header_value("Content-Type")};
        // POST answers 201 and the rest 200, so the test can tell that the code comes from the
        // server and is not a fixed success value.
        response.status = request.method == "POST" ? 201 : 200;
        response.set_header("X-Answer", "yes");
        response.set_content("{\"method\":\"" + request.method + "\"}", "application/json");
    };
    server.server.Get("/node.json", record);
    server.server.Put("/node.json", record);
    server.server.Post("/node.json", record);
    server.server.Patch("/node.json", record);
    server.server.Delete("/node.json", record);

    // The last row sends a PUT with an empty body, which must still arrive as a PUT and complete,
    // as with the filled one.
    const struct {
        HttpMethod method;
        std::string body;
        int expectedCode;
    } cases[] = {
        {HttpMethod::Get, "", 200},           {HttpMethod::Put, "{\"a\":1}", 200},
        {HttpMethod::Post, "{\"b\":2}", 201}, {HttpMethod::Patch, "{\"c\":3}", 200},
        {HttpMethod::Delete, "", 200},        {HttpMethod::Put, "", 200},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(HttpMethodName(testCase.method));
        const HttpResponse response = SendAndWait({testCase.method,
                                                   server.Url("/node.json?orderBy=%22%24key%22"),
                                                   {{"X-Game", "squadfall"}},
                                                   testCase.body,
                                                   {}});
        EXPECT_TRUE(response.IsSuccess()) << response.error;
        EXPECT_EQ(response.responseCode, testCase.expectedCode);
        // The server sent "X-Answer" and the lookup asks in lower case, because header names do
        // not depend on case.
        EXPECT_EQ(FindHeader(response.headers, "x-answer"), "yes");
        EXPECT_EQ(response.body, std::string("{\"method\":\"") + HttpMethodName(testCase.method) + "\"}");
        std::lock_guard lock(mutex);
        EXPECT_EQ(seen.method, HttpMethodName(testCase.method));
        EXPECT_EQ(seen.body, testCase.body);
        EXPECT_EQ(seen.header, "squadfall");
        // The address carried %22%24key%22, which decodes to $key inside double quotes, so the
        // client must pass the escapes on without encoding them a second time.
        EXPECT_EQ(seen.query, "\"$key\"");
        // No form type is invented for a body sent without one.
        EXPECT_EQ(seen.contentType, "");
    }
}

TEST_F(CurlHttpClientTest, FailuresAreFlaggedAsNetworkOrHttpErrors) {
    server.server.Get("/error", [](const httplib::Request&, httplib::Response& response) {
        response.status = 500;
        response.set_content("boom", "text/plain");
    });
    server.server.Get("/missing",
                      [](const httplib::Request&, httplib::Response& response) { response.status = 404; });
    // This handler stays blocked until the fixture's server is destroyed, so it occupies one
    // server worker while the remaining requests are answered by others.
    server.server.Get("/slow", [&](const httplib::Request&, httplib::Response& response) {
        server.WaitForRelease();
        response.set_content("late", "text/plain");
    });
    // It serves a single connection, so just one row of the table may use its address.
    GarbageServer garbage;
    const int closedPort = ClosedLoopbackPort();
    // Only the answer that never comes in time gets a short timeout: on a loaded machine a
    // prompt answer may take longer than that, and must not read as a timeout.
    const std::chrono::milliseconds usual{0};
    const std::chrono::milliseconds shortTimeout{300};
    // An answer with an error status keeps its code and counts as an HTTP error. When no usable
    // answer arrives, whether the address is bad, the connection refused, the reply unreadable or
    // the time up, the code is 0 and it counts as a network error.
    const struct {
        std::string name;
        std::string url;
        bool isNetworkError;
        int code;
        std::chrono::milliseconds timeout;
    } cases[] = {
        {"server error", server.Url("/error"), false, 500, usual},
        {"not found", server.Url("/missing"), false, 404, usual},
        {"connection refused", "http://127.0.0.1:" + std::to_string(closedPort) + "/x.json", true, 0, usual},
        {"garbage answer", garbage.Url(), true, 0, usual},
        {"answer after the timeout", server.Url("/slow"), true, 0, shortTimeout},
        {"unsupported scheme", "ftp://127.0.0.1/file", true, 0, usual},
        {"not an address", "no address at all", true, 0, usual},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        HttpRequest request{HttpMethod::Get, testCase.url, {}, {}, testCase.timeout};
        const HttpResponse response = SendAndWait(request);
        EXPECT_FALSE(response.IsSuccess());
        EXPECT_EQ(response.isNetworkError, testCase.isNetworkError);
        // Exactly one of the two flags is set for a failure, so callers can branch on either.
        EXPECT_EQ(response.isHttpError, !testCase.isNetworkError);
        EXPECT_EQ(response.responseCode, testCase.code);
        EXPECT_FALSE(response.error.empty());
    }
    const HttpResponse error = SendAndWait({HttpMethod::Get, server.Url("/error"), {}, {}, {}});
    // The body of an error answer is kept, so a caller can read the server's explanation.
    EXPECT_EQ(error.body, "boom");
}

TEST_F(CurlHttpClientTest, HeaderInjectionIsRefusedBeforeSending) {
    int hits = 0;
    server.server.Get("/node.json", [&](const httplib::Request&, httplib::Response&) { ++hits; });
    // The line break in the value would end the X-Name header and let the rest go out as a second
    // header, X-Evil. The client must refuse the request, which it reports as a network error.
    const HttpResponse response =
        SendAndWait({HttpMethod::Get, server.Url("/node.json"), {{"X-Name", "a\r\nX-Evil: 1"}}, {}, {}});
    EXPECT_TRUE(response.isNetworkError);
    // No hit shows that the request was stopped on the client side and not rejected by the server.
    EXPECT_EQ(hits, 0);
}

TEST_F(CurlHttpClientTest, LargeBodiesRoundTripAndOversizedAnswersAreCut) {
    std::string big(8 * 1024 * 1024, 'x');
    // Letters at every 4099th byte break up the run of x, so a lost, repeated or swapped piece
    // changes the text. The first marks are a, r and i, since 4099 % 26 is 17 and 8198 % 26 is 8.
    for (std::size_t i = 0; i < big.size(); i += 4099) big[i] = static_cast<char>('a' + i % 26);
    server.server.Put("/echo", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(request.body, "application/octet-stream");
    });
    const HttpResponse echoed = SendAndWait({HttpMethod::Put, server.Url("/echo"), {}, big, {}});
    ASSERT_TRUE(echoed.IsSuccess()) << echoed.error;
    EXPECT_EQ(echoed.body, big);

    CurlHttpClientSettings settings;
    // The limit is 1 MiB and the echo returns 8 MiB, so the answer has to be cut off while it is
    // being received.
    settings.maxResponseBytes = 1024 * 1024;
    // A second client posts to the same queue, so one DrainUntil serves it just like the fixture's
    // client.
    CurlHttpClient capped(queue.Poster(), settings);
    std::optional<HttpResponse> answer;
    capped.Put(server.Url("/echo"), big, [&](const HttpResponse& response) { answer = response; });
    ASSERT_TRUE(queue.DrainUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(answer->isNetworkError);
    // The part received before the limit is dropped, so a caller cannot mistake a cut body for a
    // whole one.
    EXPECT_TRUE(answer->body.empty());
}

TEST_F(CurlHttpClientTest, PicturesArriveAsExactBytes) {
    // The length must be given because the data contains zero bytes; without it the string would
    // end after the first 8 of its 16 bytes.
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    server.server.Get("/avatar.png", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(png, "image/png");
    });
    // The optional tells a callback that brought no bytes apart from one that has not run yet.
    std::optional<std::vector<std::uint8_t>> bytes;
    bool isSuccess = false;
    client.DownloadPicture(server.Url("/avatar.png"),
                           [&](bool success, const std::vector<std::uint8_t>& data) {
                               isSuccess = success;
                               bytes = data;
                           });
    ASSERT_TRUE(queue.DrainUntil([&] { return bytes.has_value(); }));
    EXPECT_TRUE(isSuccess);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), png);

    // Without the reset the second wait would be satisfied at once by the first picture.
    bytes.reset();
    // No handler is registered for this path, so the server answers 404. A failed download must
    // still call back, with false and no data.
    client.DownloadPicture(server.Url("/none.png"), [&](bool success, const std::vector<std::uint8_t>& data) {
        isSuccess = success;
        bytes = data;
    });
    ASSERT_TRUE(queue.DrainUntil([&] { return bytes.has_value(); }));
    EXPECT_FALSE(isSuccess);
    EXPECT_TRUE(bytes->empty());
}

TEST_F(CurlHttpClientTest, CompletionsRunOnlyOnTheDrainingThreadAndTokensStayOutOfTheLog) {
    // The capture is in place before the request, so it also covers what is logged while sending.
    LogCapture capture;
    const int closedPort = ClosedLoopbackPort();
    std::thread::id callbackThread;
    bool isDone = false;
    // The connection is refused, which makes the client log the address. The path must appear
    // there for diagnosis, while the token in the query must not.
    client.Get("http://127.0.0.1:" + std::to_string(closedPort) + "/users/7.json?auth=SECRET-TOKEN",
               [&](const HttpResponse&) {
                   callbackThread = std::this_thread::get_id();
                   isDone = true;
               });
    ASSERT_TRUE(queue.DrainUntil([&] { return isDone; }));
    // The network work may happen elsewhere, but the callback has to run on the thread that
    // drains, so game code needs no locks of its own.
    EXPECT_EQ(callbackThread, std::this_thread::get_id());
    EXPECT_TRUE(capture.Contains("/users/7.json"));
    EXPECT_FALSE(capture.Contains("SECRET-TOKEN"));
}

TEST(InProcessHttpClientTest, RoutesDecodedRequestsToTheHandlerAndAnswersThroughTheQueue) {
    test::MainThreadQueue queue;
    std::optional<HttpServerRequest> seen;
    InProcessHttpClient client(
        [&](const HttpServerRequest& request) {
            seen = request;
            // An exception in the handler must not escape through Get or Drain; the caller sees it
            // as a network error in answers[2].
            if (request.path == "/throw.json") throw std::runtime_error("handler bug");
            return HttpServerResponse{
                request.path == "/missing.json" ? 404 : 200, {{"X-Cloud-Token", "t"}}, "null"};
        },
        queue.Poster());

    std::vector<HttpResponse> answers;
    const auto keep = [&](const HttpResponse& response) { answers.push_back(response); };
    // The handler receives decoded text: %20 in the path becomes a space, and each %22 in the
    // query becomes a double quote. The order of the parameters is kept.
    client.Post("https://db.example/users/a%20b.json?orderBy=%22uuid%22&equalTo=%22x%22", "{}", keep,
                {{"Content-Type", "application/json"}});
    EXPECT_TRUE(answers.empty()) << "answers wait for the main thread";
    queue.Drain();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].IsSuccess());
    EXPECT_EQ(answers[0].body, "null");
    EXPECT_EQ(FindHeader(answers[0].headers, "x-cloud-token"), "t");
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->method, HttpMethod::Post);
    EXPECT_EQ(seen->host, "db.example");
    EXPECT_EQ(seen->path, "/users/a b.json");
    EXPECT_EQ(seen->query, (QueryParameters{{"orderBy", "\"uuid\""}, {"equalTo", "\"x\""}}));
    EXPECT_EQ(FindHeader(seen->headers, "content-type"), "application/json");

    client.Get("https://db.example/missing.json", keep);
    client.Get("https://db.example/throw.json", keep);
    // The two requests before this are still undelivered, yet the first of them keeps its 404
    // below. Reachability is thus applied when a request is sent, not when its answer is
    // delivered.
    client.SetReachable(false);
    client.Get("https://db.example/users.json", keep);
    queue.Drain();
    // This counts the earlier POST too, so indexes 1 to 3 are the three requests sent above, in
    // sending order.
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_TRUE(answers[1].isHttpError);
    EXPECT_EQ(answers[1].responseCode, 404);
    EXPECT_TRUE(answers[2].isNetworkError);
    EXPECT_TRUE(answers[3].isNetworkError);
    // The request made while unreachable is recorded as well, so a test can see that an attempt
    // took place.
    EXPECT_EQ(client.SentRequests().size(), 4u);
}

TEST(UrlTest, EncodesDecodesAndSplitsAddresses) {
    // Encoding works on bytes, so the single letter é becomes the two UTF-8 escapes %C3%A9, and
    // the slash is escaped too.
    EXPECT_EQ(PercentEncode("Player 1/\"x\"&é"), "Player%201%2F%22x%22%26%C3%A9");
    // Letters, digits and the marks - . _ ~ need no escape in any part of an address, so they pass
    // unchanged.
    EXPECT_EQ(PercentEncode("a-b.c_d~9"), "a-b.c_d~9");
    EXPECT_EQ(PercentDecode("Player%201%2F%22x%22%26%C3%A9"), "Player 1/\"x\"&é");
    // The second argument asks for a plus to be read as a space, as form-encoded queries do.
    EXPECT_EQ(PercentDecode("a+b", true), "a b");
    // An escape needs two hexadecimal digits. A cut or malformed one gives no result at all
    // instead of a partly decoded string.
    for (const char* broken : {"%", "%4", "%zz", "ab%"})
        EXPECT_FALSE(PercentDecode(broken).has_value()) << broken;

    // The scheme is lowered to "https", the port stays part of the host, the query loses its
    // question mark, and the fragment is dropped.
    const auto parts = SplitUrl("HTTPS://db.local:8443/users/1.json?auth=t&print=pretty#frag");
    ASSERT_TRUE(parts.has_value());
    EXPECT_EQ(parts->scheme, "https");
    EXPECT_EQ(parts->host, "db.local:8443");
    EXPECT_EQ(parts->path, "/users/1.json");
    EXPECT_EQ(parts->query, "auth=t&print=pretty");
    // An address without a path gets "/", so callers can use the path without checking for an
    // empty one.
    EXPECT_EQ(SplitUrl("http://host")->path, "/");
    // These are refused for another scheme, a missing scheme, a missing host and empty input.
    for (const char* refused : {"ftp://host/x", "host/x", "http:///x", ""}) {
        EXPECT_FALSE(SplitUrl(refused).has_value()) << refused;
    }
    // Everything from the question mark on is removed, which is how a token in the query is kept
    // out of log messages.
    EXPECT_EQ(AddressForLog("https://db/x.json?auth=secret"), "https://db/x.json");
}

}  // namespace
}  // namespace sf
