// The front cloudd had before its event-driven one: a cpp-httplib server on a pool
// of threads, each holding one connection and waiting for each answer. Kept only so
// the load bench measures the two fronts over the same core in one run.
#pragma once

#include <memory>
#include <string>

#include "cloudd/core/CloudService.h"

namespace httplib {
class Server;
}

namespace sf::cloudd {

struct OldHttpFrontSettings {
    size_t threadCount = 64;  // keep-alive connections each hold a thread while open
    bool isLoggingRequests = true;
};

class OldHttpFront {
public:
    OldHttpFront(CloudService& service, OldHttpFrontSettings settings);
    ~OldHttpFront();
    OldHttpFront(const OldHttpFront&) = delete;
    OldHttpFront& operator=(const OldHttpFront&) = delete;

    // The port bound (port 0 picks a free one), or -1 when binding failed.
    int Bind(const std::string& host, int port);
    // Serves until Stop; false when the server could not run.
    bool Run();
    // Safe from any thread, also before Run.
    void Stop();

private:
    CloudService& service;
    OldHttpFrontSettings settings;
    std::unique_ptr<httplib::Server> server;
};

}  // namespace sf::cloudd
