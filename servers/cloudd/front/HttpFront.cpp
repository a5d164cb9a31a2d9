// The only file that includes Boost.Beast and Boost.Asio: they are heavy to compile.
//
// Notification streams: GET /push/stream?push_token=T with a token the relay issued
// answers 200 with "Content-Type: text/event-stream" and no length, then holds the
// connection open (its first bytes are the comment ": open", so the device knows the
// stream is live); every push the relay delivers to T is written as one server-sent
// event, and a comment line (": keep-alive") goes out every heartbeat so dead peers are
// found. The stream ends when the peer closes, falls too far behind or the server stops.
#include "cloudd/front/HttpFront.h"

#include <array>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <deque>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <unordered_map>
#include <vector>

#include "base/Log.h"

namespace sf::cloudd {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Request = http::request<http::string_body>;
using Parser = http::request_parser<http::string_body>;

// Bytes asked of the socket at once while waiting for a request to start.
constexpr size_t kReadChunk = 4096;
// After refusing a request, what the peer still sends is read and dropped for this
// long (or up to this much), so closing does not reset the connection before the
// peer has read the refusal.
constexpr std::chrono::milliseconds kDrainTime{2000};
constexpr size_t kDrainBytes = 2 * kMaxBodyBytes;
// Events a stream may hold unwritten before its peer counts as gone.
constexpr size_t kMaxQueuedEvents = 1024;
constexpr std::string_view kStreamPath = "/push/stream";
constexpr std::string_view kStreamHeader =
    "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-cache\r\n"
    "Connection: close\r\n\r\n: open\n\n";
constexpr std::string_view kHeartbeat = ": keep-alive\n\n";
// A refused accept (no descriptors left) is tried again after this pause.
constexpr std::chrono::milliseconds kAcceptPause{100};

CloudResponse ErrorAnswer(int status, std::string_view message) {
    CloudResponse answer;
    answer.status = status;
    answer.body = DumpJson(Json{{"error", std::string(message)}});
    return answer;
}

// The answer to a request the parser refused; the connection closes after it.
CloudResponse ParseErrorAnswer(const beast::error_code& error) {
    if (error == http::error::body_limit) return ErrorAnswer(413, "body is too large");
    if (error == http::error::header_limit) return ErrorAnswer(431, "headers are too large");
    return ErrorAnswer(400, "bad request");
}

Parser& ResetParser(std::optional<Parser>& parser, const HttpFrontSettings& settings) {
    parser.emplace();
    parser->header_limit(static_cast<std::uint32_t>(settings.maxHeaderBytes));
    parser->body_limit(kMaxBodyBytes);
    return *parser;
}

CloudRequest ToCloudRequest(Request& request) {
    CloudRequest cloudRequest;
    cloudRequest.method = std::string(request.method_string());
    const beast::string_view target = request.target();
    ParseRequestTarget(std::string_view(target.data(), target.size()), cloudRequest.path,
                       cloudRequest.parameters);
    cloudRequest.body = std::move(request.body());
    const auto override = request.find("X-HTTP-Method-Override");
    if (override != request.end()) cloudRequest.methodOverride = std::string(override->value());
    return cloudRequest;
}

// An answer's status line and headers, written by hand: the same bytes Beast's serializer
// would write for the response (content type, the answer's own headers, the keep-alive
// field HTTP/1.0 and 1.1 each need, the length), without building its field list.
std::string ResponseHead(const CloudResponse& answer, unsigned version, bool isKeptAlive) {
    const beast::string_view reason = http::obsolete_reason(static_cast<http::status>(answer.status));
    std::string head;
    head.reserve(160);
    head.append("HTTP/").append(1, static_cast<char>('0' + version / 10)).append(".");
    head.append(1, static_cast<char>('0' + version % 10)).append(" ");
    head.append(std::to_string(answer.status)).append(" ").append(reason.data(), reason.size());
    head.append("\r\nContent-Type: ").append(answer.contentType).append("\r\n");
    for (const auto& [name, value] : answer.headers) head.append(name).append(": ").append(value).append("\r\n");
    if (version >= 11 && !isKeptAlive) head.append("Connection: close\r\n");
    if (version < 11 && isKeptAlive) head.append("Connection: keep-alive\r\n");
    if (answer.status != 204) head.append("Content-Length: ").append(std::to_string(answer.body.size())).append("\r\n");
    head.append("\r\n");
    return head;
}

bool IsExpectingContinue(const Parser& parser) {
    const auto& header = parser.get();
    const auto expect = header.find(http::field::expect);
    return header.version() >= 11 && expect != header.end() &&
           beast::iequals(expect->value(), "100-continue");
}

bool IsQuietEnd(const beast::error_code& error) {
    return error == http::error::end_of_stream || error == http::error::partial_message ||
           error == beast::error::timeout || error == asio::error::eof ||
           error == asio::error::operation_aborted || error == asio::error::connection_reset ||
           error == asio::error::broken_pipe;
}

}  // namespace

// The loops, the listening socket and what every connection shares.
class HttpFront::Loops {
public:
    Loops(CloudService& service, HttpFrontSettings settings) : service(service), settings(settings) {
        const size_t count = std::max<size_t>(1, settings.loopCount);
        for (size_t i = 0; i < count; ++i) {
            contexts.push_back(std::make_unique<asio::io_context>(1));
            guards.emplace_back(contexts.back()->get_executor());
        }
        acceptor.emplace(*contexts.front());
    }

    int Bind(const std::string& host, int port) {
        beast::error_code error;
        const asio::ip::address address = asio::ip::make_address(host, error);
        if (error) return -1;
        const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
        acceptor->open(endpoint.protocol(), error);
        if (!error) acceptor->set_option(asio::socket_base::reuse_address(true), error);
        if (!error && settings.isPortShared)
            acceptor->set_option(asio::detail::socket_option::boolean<SOL_SOCKET, SO_REUSEPORT>(true), error);
        if (!error) acceptor->bind(endpoint, error);
        if (!error) acceptor->listen(asio::socket_base::max_listen_connections, error);
        if (error) return -1;
        return acceptor->local_endpoint().port();
    }

    bool Run() {
        if (!acceptor->is_open()) return false;
        Accept();
        std::vector<std::thread> threads;
        for (size_t i = 1; i < contexts.size(); ++i) threads.emplace_back([this, i] { contexts[i]->run(); });
        contexts.front()->run();
        for (std::thread& thread : threads) thread.join();
        return true;
    }

    void Stop() {
        asio::post(*contexts.front(), [this] {
            beast::error_code ignored;
            acceptor->close(ignored);
        });
        for (auto& guard : guards) guard.reset();
        for (auto& context : contexts) context->stop();
    }

    // Answers still owed by the service: the loops must outlive their callbacks.
    void WaitForCallbacks() {
        while (pendingCallbacks.load() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // False when the address or the server already holds as many connections as allowed.
    bool Admit(const std::string& address) {
        std::lock_guard lock(countMutex);
        if (connectionCount >= settings.maxConnections) return false;
        size_t& count = connectionsOfAddress[address];
        if (count >= settings.maxConnectionsPerAddress) {
            if (count == 0) connectionsOfAddress.erase(address);
            return false;
        }
        ++count;
        ++connectionCount;
        return true;
    }
    void Release(const std::string& address) {
        std::lock_guard lock(countMutex);
        const auto found = connectionsOfAddress.find(address);
        if (found != connectionsOfAddress.end() && --found->second == 0) connectionsOfAddress.erase(found);
        --connectionCount;
    }

    CloudService& service;
    const HttpFrontSettings settings;
    std::atomic<int64_t> pendingCallbacks{0};

private:
    void Accept();

    std::mutex countMutex;
    std::unordered_map<std::string, size_t> connectionsOfAddress;
    size_t connectionCount = 0;
    // Destroyed before the counts above, so connections still queued in a loop release theirs.
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
    std::optional<tcp::acceptor> acceptor;
    std::optional<asio::steady_timer> acceptPause;
    size_t nextLoop = 0;
};

namespace {

// One connection: reads a request, has it answered, writes the answer, and again.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, HttpFront::Loops& loops, std::string address)
        : stream(std::move(socket)), loops(loops), settings(loops.settings), address(std::move(address)) {}
    ~Session() {
        if (subscription != 0) loops.service.pushRelay().Unsubscribe(subscription);
        loops.Release(address);
    }

    void Start() { ReadRequest(); }
    asio::any_io_executor Executor() { return stream.get_executor(); }

private:
    void ReadRequest() {
        ResetParser(parser, settings);
        if (buffer.size() > 0) {
            ReadHeader();  // a pipelined request is already here
            return;
        }
        stream.expires_after(settings.idleTimeout);
        stream.async_read_some(buffer.prepare(kReadChunk),
                               [self = shared_from_this()](beast::error_code error, size_t bytes) {
                                   if (error) return self->Close();
                                   self->buffer.commit(bytes);
                                   self->ReadHeader();
                               });
    }

    void ReadHeader() {
        stream.expires_after(settings.headerTimeout);
        http::async_read_header(stream, buffer, *parser,
                                [self = shared_from_this()](beast::error_code error, size_t) {
                                    if (error) return self->Refuse(error);
                                    self->OnHeader();
                                });
    }

    void OnHeader() {
        if (parser->is_done()) return Handle();
        if (!IsExpectingContinue(*parser)) return ReadBody();
        // Clients that ask (curl does for bodies above 1 KiB) wait for this before sending the body.
        continueResponse.emplace(http::status::continue_, 11);
        stream.expires_after(settings.bodyTimeout);
        http::async_write(stream, *continueResponse,
                          [self = shared_from_this()](beast::error_code error, size_t) {
                              if (error) return self->Close();
                              self->ReadBody();
                          });
    }

    void ReadBody() {
        stream.expires_after(settings.bodyTimeout);
        http::async_read(stream, buffer, *parser,
                         [self = shared_from_this()](beast::error_code error, size_t) {
                             if (error) return self->Refuse(error);
                             self->Handle();
                         });
    }

    void Handle() {
        stream.expires_never();
        Request request = parser->release();
        isKeptAlive = request.keep_alive();
        version = request.version();
        CloudRequest cloudRequest = ToCloudRequest(request);
        cloudRequest.remoteAddress = address;
        if (settings.isLoggingRequests)
            logStart = "cloudd: " + cloudRequest.method + " " + cloudRequest.path + " ";
        if (cloudRequest.path == kStreamPath) return OpenStream(cloudRequest);
        ++loops.pendingCallbacks;
        loops.service.HandleAsync(cloudRequest, [self = shared_from_this()](CloudResponse answer) mutable {
            HttpFront::Loops& owner = self->loops;
            const auto executor = self->stream.get_executor();
            // Runs at once on this loop, or later on the storage's committer thread. The
            // connection moves into the handler, so once the count drops this callback
            // holds nothing of the loops any more.
            asio::dispatch(executor, [self = std::move(self), answer = std::move(answer)]() mutable {
                self->Answer(std::move(answer), self->isKeptAlive);
            });
            --owner.pendingCallbacks;
        });
    }

    void Answer(CloudResponse answer, bool isKept) {
        if (settings.isLoggingRequests) {
            Log(logStart + std::to_string(answer.status) + " " + std::to_string(answer.body.size()));
        }
        responseHead = ResponseHead(answer, version, isKept);
        responseBody = answer.status == 204 ? std::string() : std::move(answer.body);
        const std::array<asio::const_buffer, 2> buffers{asio::buffer(responseHead), asio::buffer(responseBody)};
        stream.expires_after(settings.bodyTimeout);
        asio::async_write(stream, buffers,
                          [self = shared_from_this(), isKept](beast::error_code error, size_t) {
                              if (error) return self->Close();
                              if (isKept)
                                  self->ReadRequest();
                              else
                                  self->Drain();
                          });
    }

    void OpenStream(const CloudRequest& request) {
        PushRelay& relay = loops.service.pushRelay();
        const auto token = request.parameters.find("push_token");
        if (request.method != "GET") return Answer(ErrorAnswer(400, "a stream is opened with GET"), false);
        if (!relay.IsOn()) return Answer(ErrorAnswer(503, "the push relay is off"), false);
        if (token == request.parameters.end() || !relay.UserOfToken(token->second))
            return Answer(ErrorAnswer(403, "unknown push token"), false);
        if (settings.isLoggingRequests) Log(logStart + "200 stream");
        pendingEvents.emplace_back(kStreamHeader);
        std::weak_ptr<Session> weak = weak_from_this();
        const auto executor = stream.get_executor();
        subscription = relay.Subscribe(token->second, [weak, executor](const std::string& event) {
            asio::post(executor, [weak, event] {
                if (const std::shared_ptr<Session> self = weak.lock()) self->QueueEvent(event);
            });
        });
        heartbeat.emplace(executor);
        WriteNextEvent();
        WatchPeer();
        ScheduleHeartbeat();
    }

    void QueueEvent(std::string event) {
        if (isClosed) return;
        if (pendingEvents.size() >= kMaxQueuedEvents) return Close();
        pendingEvents.push_back(std::move(event));
        if (pendingEvents.size() == 1) WriteNextEvent();
    }

    void WriteNextEvent() {
        if (pendingEvents.empty() || isClosed) return;
        stream.expires_after(settings.bodyTimeout);
        asio::async_write(stream, asio::buffer(pendingEvents.front()),
                          [self = shared_from_this()](beast::error_code error, size_t) {
                              if (error) return self->Close();
                              self->pendingEvents.pop_front();
                              if (self->pendingEvents.empty()) self->stream.expires_never();
                              self->WriteNextEvent();
                          });
    }

    // A stream's peer sends nothing; whatever it does send is dropped, and its close ends the stream.
    void WatchPeer() {
        buffer.clear();
        stream.socket().async_read_some(buffer.prepare(kReadChunk),
                                        [self = shared_from_this()](beast::error_code error, size_t) {
                                            if (error) return self->Close();
                                            self->WatchPeer();
                                        });
    }

    void ScheduleHeartbeat() {
        heartbeat->expires_after(settings.streamHeartbeat);
        heartbeat->async_wait([self = shared_from_this()](beast::error_code error) {
            if (error || self->isClosed) return;
            self->QueueEvent(std::string(kHeartbeat));
            self->ScheduleHeartbeat();
        });
    }

    // A request that cannot be read: timeouts and closed peers end quietly, the rest get their refusal.
    void Refuse(const beast::error_code& error) {
        if (IsQuietEnd(error)) return Close();
        if (settings.isLoggingRequests) logStart = "cloudd: refused request ";
        version = 11;
        Answer(ParseErrorAnswer(error), false);
    }

    void Drain() {
        beast::error_code ignored;
        stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        if (drained == 0) stream.expires_after(kDrainTime);
        buffer.clear();
        stream.async_read_some(buffer.prepare(kReadChunk),
                               [self = shared_from_this()](beast::error_code error, size_t bytes) {
                                   self->drained += bytes;
                                   if (error || self->drained > kDrainBytes) return self->Close();
                                   self->Drain();
                               });
    }

    void Close() {
        isClosed = true;
        if (subscription != 0) {
            loops.service.pushRelay().Unsubscribe(subscription);
            subscription = 0;
        }
        if (heartbeat) heartbeat->cancel();
        beast::error_code ignored;
        stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream.close();
    }

    beast::tcp_stream stream;
    HttpFront::Loops& loops;
    const HttpFrontSettings& settings;
    const std::string address;
    beast::flat_buffer buffer;
    std::optional<Parser> parser;
    std::optional<http::response<http::empty_body>> continueResponse;
    // The answer being written: head and body go out in one gathered write.
    std::string responseHead, responseBody;
    bool isKeptAlive = true;
    unsigned version = 11;
    std::string logStart;
    size_t drained = 0;
    // A notification stream's subscription, unsent events and heartbeat.
    uint64_t subscription = 0;
    std::deque<std::string> pendingEvents;
    std::optional<asio::steady_timer> heartbeat;
    bool isClosed = false;
};

}  // namespace

void HttpFront::Loops::Accept() {
    asio::io_context& loop = *contexts[nextLoop];
    nextLoop = (nextLoop + 1) % contexts.size();
    acceptor->async_accept(loop, [this](beast::error_code error, tcp::socket socket) {
        if (error == asio::error::operation_aborted || !acceptor->is_open()) return;
        if (error) {
            // Out of descriptors or a connection reset before it was taken: pause, then go on.
            if (error != asio::error::connection_aborted)
                LogError("cloudd: accept failed: " + error.message());
            acceptPause.emplace(*contexts.front(), kAcceptPause);
            acceptPause->async_wait([this](beast::error_code) { Accept(); });
            return;
        }
        beast::error_code ignored;
        const tcp::endpoint peer = socket.remote_endpoint(ignored);
        std::string peerAddress = peer.address().to_string();
        if (!ignored && Admit(peerAddress)) {
            socket.set_option(tcp::no_delay(true), ignored);
            auto session = std::make_shared<Session>(std::move(socket), *this, std::move(peerAddress));
            asio::post(session->Executor(), [session] { session->Start(); });
        } else {
            socket.close(ignored);
        }
        Accept();
    });
}

HttpFront::HttpFront(CloudService& service, HttpFrontSettings settings)
    : loops(std::make_unique<Loops>(service, settings)) {}

HttpFront::~HttpFront() {
    Stop();
    loops->WaitForCallbacks();
}

int HttpFront::Bind(const std::string& host, int port) { return loops->Bind(host, port); }

bool HttpFront::Run() { return loops->Run(); }

void HttpFront::Stop() { loops->Stop(); }

std::string AnswerHttpBytes(CloudService& service, std::string_view bytes,
                            const HttpFrontSettings& settings) {
    beast::flat_buffer buffer;
    buffer.commit(asio::buffer_copy(buffer.prepare(bytes.size()), asio::buffer(bytes.data(), bytes.size())));
    std::ostringstream answers;
    std::optional<Parser> parser;
    while (buffer.size() > 0) {
        Parser& current = ResetParser(parser, settings);
        current.eager(true);
        beast::error_code error;
        while (!current.is_done() && !error) {
            const size_t used = current.put(buffer.data(), error);
            buffer.consume(used);
            if (error == http::error::need_more) {
                // Nothing more will arrive: the connection has closed.
                error = {};
                current.put_eof(error);
                if (!current.is_done() && !error) error = http::error::partial_message;
            }
        }
        if (error == http::error::partial_message) break;  // a request cut short is dropped, as on a socket
        if (error) {
            const CloudResponse refusal = ParseErrorAnswer(error);
            answers << ResponseHead(refusal, 11, false) << refusal.body;
            break;
        }
        Request request = current.release();
        const bool isKeptAlive = request.keep_alive();
        const unsigned version = request.version();
        CloudRequest cloudRequest = ToCloudRequest(request);
        const CloudResponse answer = service.Handle(cloudRequest);
        answers << ResponseHead(answer, version, isKeptAlive) << (answer.status == 204 ? "" : answer.body);
        if (!isKeptAlive) break;
    }
    return answers.str();
}

}  // namespace sf::cloudd
