// A throwaway redis-server for one test: on a free loopback port, keeping nothing on
// disk (no snapshots, no append log) in a temporary folder, stopped and removed at
// destruction. `IsRunning` is false, with `problem` saying why, when redis-server is
// not installed or does not answer.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "ChildProcess.h"
#include "TemporaryFolder.h"
#include "roomd/directory/RedisConnection.h"

namespace sf::test {

class RedisServerProcess {
public:
    RedisServerProcess() {
        if (std::system("command -v redis-server > /dev/null 2>&1") != 0) {
            problem = "redis-server is not installed (Debian package redis-server)";
            return;
        }
        port = FreeLoopbackPort();
        process = std::make_unique<ChildProcess>(
            std::vector<std::string>{"redis-server", "--port", std::to_string(port), "--bind", "127.0.0.1",
                                     "--save", "", "--appendonly", "no", "--dir", folder.Path().string(),
                                     "--daemonize", "no", "--loglevel", "warning"},
            folder.Path() / "redis.log");
        // Waits for the server to take commands, not for anything the test checks.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            // A fresh connection each time: one that failed waits a second before it tries again.
            RedisConnection probe(Address(), std::chrono::milliseconds(200));
            if (ReplyText(probe.Run({"PING"}).get()) == "PONG") {
                isRunning = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        problem = "redis-server did not answer on port " + std::to_string(port);
    }

    bool IsRunning() const { return isRunning; }
    RedisAddress Address() const { return RedisAddress{"127.0.0.1", port}; }
    std::string Url() const { return "redis://127.0.0.1:" + std::to_string(port); }
    void Stop() {
        if (process) process->Stop();
        isRunning = false;
    }

    std::string problem;

private:
    static int FreeLoopbackPort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        int port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port = ntohs(address.sin_port);
        }
        ::close(fd);
        return port;
    }

    TemporaryFolder folder{"squadfall-redis"};
    std::unique_ptr<ChildProcess> process;
    int port = 0;
    bool isRunning = false;
};

}  // namespace sf::test
