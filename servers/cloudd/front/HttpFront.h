// The network face of cloudd: HTTP/1.1 on Boost.Beast over one Asio event loop per
// thread. Connections are handed to the loops in turn; each reads one request at a
// time (keep-alive and pipelined requests are answered in order), hands it to the
// CloudService and writes the answer once the service calls back, so a write waiting
// for its group commit holds no thread. Headers and bodies are bounded, a connection
// gets an idle, a header and a body timeout, and each peer address a connection cap,
// so slow or idle clients cannot starve the others. One log line per request
// (method, path, status, bytes; never the query, which holds tokens and device ids).
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "cloudd/core/CloudService.h"

namespace sf::cloudd {

struct HttpFrontSettings {
    size_t loopCount = 1;  // event loops, each on its own thread
    bool isLoggingRequests = true;
    // Waiting for the first byte of a request (a new connection, or after an answer).
    std::chrono::milliseconds idleTimeout{15000};
    // From the first byte of a request until its headers are complete.
    std::chrono::milliseconds headerTimeout{10000};
    // From the end of the headers until the body is complete; also bounds writing an answer.
    std::chrono::milliseconds bodyTimeout{30000};
    size_t maxHeaderBytes = 16 * 1024;  // request line and headers
    size_t maxConnectionsPerAddress = 256;
    size_t maxConnections = 50000;
    // Several processes may listen on the port (SO_REUSEPORT), the kernel spreading the
    // connections among them: only for processes that share one store.
    bool isPortShared = false;
    // How often an idle notification stream gets a comment line.
    std::chrono::milliseconds streamHeartbeat{15000};
};

class HttpFront {
public:
    HttpFront(CloudService& service, HttpFrontSettings settings);
    ~HttpFront();
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    // The port bound (port 0 picks a free one), or -1 when binding failed.
    int Bind(const std::string& host, int port);
    // Serves until Stop; false when the server could not run.
    bool Run();
    // Safe from any thread, also before Run.
    void Stop();

    class Loops;

private:
    std::unique_ptr<Loops> loops;
};

// What the front answers to these bytes arriving on one connection that then closes:
// every complete request in them, parsed with the front's limits, answered by the
// service (waiting for writes), the answers serialised one after another. Runs
// without sockets, for fuzzing the front.
std::string AnswerHttpBytes(CloudService& service, std::string_view bytes, const HttpFrontSettings& settings);

}  // namespace sf::cloudd
