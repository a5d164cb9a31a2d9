// The network face of cloudd: a cpp-httplib server on a thread pool that turns
// each HTTP request into a CloudRequest for the CloudService and writes its
// answer back, large answers in chunks. One log line per request (method, path,
// status, bytes; never the query, which holds tokens and device ids).
#pragma once

#include <memory>
#include <string>

#include "cloudd/core/CloudService.h"

namespace httplib {
class Server;
}

namespace sf::cloudd {

struct HttpFrontSettings {
    size_t threadCount = 64;  // keep-alive connections each hold a thread while open
    bool isLoggingRequests = true;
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

private:
    CloudService& service;
    HttpFrontSettings settings;
    std::unique_ptr<httplib::Server> server;
};

}  // namespace sf::cloudd
