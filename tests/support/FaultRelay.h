// A UDP relay on loopback for tests, set between clients and a server: each
// client address gets its own upstream socket toward the server, and the relay
// can drop all traffic for a while, cut it for good, delay it, swap each pair of
// datagrams (reorder) or send each twice. It runs on its own thread from
// construction to destruction; settings may change at any time.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace sf::test {

class FaultRelay {
public:
    using Clock = std::chrono::steady_clock;

    // Forwards to 127.0.0.1:serverPort from a free loopback port of its own.
    explicit FaultRelay(std::uint16_t serverPort) : server(Loopback(serverPort)) {
        front = OpenSocket(0);
        sockaddr_in bound{};
        socklen_t length = sizeof bound;
        getsockname(front, reinterpret_cast<sockaddr*>(&bound), &length);
        listenPort = ntohs(bound.sin_port);
        loop = std::thread([this] { Run(); });
    }
    ~FaultRelay() {
        isStopping = true;
        loop.join();
        for (const auto& [key, client] : clients) close(client.upstream);
        close(front);
    }
    FaultRelay(const FaultRelay&) = delete;
    FaultRelay& operator=(const FaultRelay&) = delete;

    std::uint16_t port() const { return listenPort; }

    // Drops every datagram, both ways, for the next `seconds`.
    void DropFor(double seconds) {
        std::lock_guard lock(mutex);
        dropUntil = Clock::now() +
                    std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    }
    // Drops every datagram until Restore().
    void Cut() {
        std::lock_guard lock(mutex);
        isCut = true;
    }
    void Restore() {
        std::lock_guard lock(mutex);
        isCut = false;
        dropUntil = {};
    }
    void SetDelay(double seconds) {
        std::lock_guard lock(mutex);
        delay = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    }
    void SetReorder(bool reorder) {
        std::lock_guard lock(mutex);
        isReordering = reorder;
    }
    void SetDuplicate(bool duplicate) {
        std::lock_guard lock(mutex);
        isDuplicating = duplicate;
    }

    std::uint64_t Forwarded() const { return forwarded; }
    std::uint64_t Dropped() const { return dropped; }

private:
    struct Client {
        sockaddr_in address{};
        int upstream = -1;
    };
    struct Datagram {
        Clock::time_point due;
        int socket = -1;
        sockaddr_in to{};
        std::vector<char> bytes;
    };

    static sockaddr_in Loopback(std::uint16_t port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }
    static int OpenSocket(std::uint16_t port) {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        if (fd < 0) throw std::runtime_error("FaultRelay: no socket");
        const sockaddr_in address = Loopback(port);
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            close(fd);
            throw std::runtime_error("FaultRelay: cannot bind a loopback port");
        }
        return fd;
    }
    static std::uint64_t Key(const sockaddr_in& address) {
        return (std::uint64_t{address.sin_addr.s_addr} << 16) | address.sin_port;
    }

    // Applies the faults to one datagram on its way and queues what survives.
    void Pass(int socket, const sockaddr_in& to, std::vector<char> bytes) {
        std::lock_guard lock(mutex);
        const Clock::time_point now = Clock::now();
        if (isCut || now < dropUntil) {
            ++dropped;
            return;
        }
        Datagram datagram{now + delay, socket, to, std::move(bytes)};
        const int copies = isDuplicating ? 2 : 1;
        for (int i = 0; i < copies; ++i) {
            if (isReordering && !held) {
                held = datagram;
                continue;
            }
            queue.push_back(datagram);
            if (held) {
                queue.push_back(std::move(*held));  // the earlier one goes after the later
                held.reset();
            }
        }
    }

    void SendDue() {
        std::vector<Datagram> due;
        {
            std::lock_guard lock(mutex);
            const Clock::time_point now = Clock::now();
            while (!queue.empty() && queue.front().due <= now) {
                due.push_back(std::move(queue.front()));
                queue.pop_front();
            }
            // A datagram held for reordering waits at most 50 ms for a partner.
            if (held && now - held->due > std::chrono::milliseconds(50)) {
                due.push_back(std::move(*held));
                held.reset();
            }
        }
        for (const Datagram& datagram : due) {
            sendto(datagram.socket, datagram.bytes.data(), datagram.bytes.size(), 0,
                   reinterpret_cast<const sockaddr*>(&datagram.to), sizeof datagram.to);
            ++forwarded;
        }
    }

    void Run() {
        std::vector<char> buffer(65536);
        while (!isStopping) {
            std::vector<pollfd> fds{{front, POLLIN, 0}};
            std::vector<Client*> owners{nullptr};
            for (auto& [key, client] : clients) {
                fds.push_back({client.upstream, POLLIN, 0});
                owners.push_back(&client);
            }
            poll(fds.data(), fds.size(), 2);
            for (std::size_t i = 0; i < fds.size(); ++i) {
                if (!(fds[i].revents & POLLIN)) continue;
                sockaddr_in from{};
                socklen_t length = sizeof from;
                const ssize_t size = recvfrom(fds[i].fd, buffer.data(), buffer.size(), 0,
                                              reinterpret_cast<sockaddr*>(&from), &length);
                if (size < 0) continue;
                std::vector<char> bytes(buffer.begin(), buffer.begin() + size);
                if (i == 0) {
                    auto [found, isNew] = clients.try_emplace(Key(from));
                    if (isNew) {
                        found->second.address = from;
                        found->second.upstream = OpenSocket(0);
                    }
                    Pass(found->second.upstream, server, std::move(bytes));
                } else {
                    Pass(front, owners[i]->address, std::move(bytes));
                }
            }
            SendDue();
        }
    }

    const sockaddr_in server;
    int front = -1;
    std::uint16_t listenPort = 0;
    std::map<std::uint64_t, Client> clients;  // the relay thread's own
    std::mutex mutex;
    Clock::time_point dropUntil{};
    Clock::duration delay{};
    bool isCut = false;
    bool isReordering = false;
    bool isDuplicating = false;
    std::deque<Datagram> queue;
    std::optional<Datagram> held;
    std::atomic<std::uint64_t> forwarded{0}, dropped{0};
    std::atomic<bool> isStopping{false};
    std::thread loop;
};

}  // namespace sf::test
