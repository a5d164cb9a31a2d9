// The room loops of one roomd: N pairs of a RoomServer and its EnetRoomFront, each on
// its own thread with its own ENet host and port, sharing only the RoomDirectory. A
// room lives on exactly one loop; any loop answers the lobby and sends a player on to
// the loop of the room it joins (RoomRedirectEvent), so rooms on different cores never
// touch the same memory or socket.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "roomd/core/RoomDirectory.h"
#include "roomd/core/RoomServer.h"
#include "roomd/front/EnetRoomFront.h"

namespace sf {

struct RoomLoopsSettings {
    int loops = 1;
    RoomServerSettings server;  // per loop; `loop` and `directory` are set here
    // Per loop; with a fixed port, loop i binds port + i.
    EnetRoomFrontSettings front;
    // The host clients are sent to for a loop (redirects, the shared directory); empty: the bind host.
    std::string publicHost;
    std::uint32_t pollMilliseconds = 50;
};

class RoomLoops {
public:
    explicit RoomLoops(RoomLoopsSettings settings);
    ~RoomLoops();
    RoomLoops(const RoomLoops&) = delete;
    RoomLoops& operator=(const RoomLoops&) = delete;

    // Binds every loop's socket; false with `error` set when one cannot.
    bool Start(std::string& error);
    // Runs each loop on a thread of its own; `onThreadStart(loop)` runs first on it (to
    // pin it to a core, say).
    void Run(const std::function<void(int)>& onThreadStart = {});
    // Stops the threads, then tells every peer and lets the notices go for up to `graceMilliseconds`.
    void Stop(std::uint32_t graceMilliseconds);

    int Count() const { return static_cast<int>(loops.size()); }
    // The directory the loops share, to share it further with other processes before Run.
    const std::shared_ptr<RoomDirectory>& Directory() const { return directory; }
    std::uint16_t Port(int loop) const { return loops.at(static_cast<std::size_t>(loop))->front.port(); }
    // Read these only while the loops are not running.
    const RoomServer& Server(int loop) const { return loops.at(static_cast<std::size_t>(loop))->server; }
    // Sums over the loops (peaks: the highest loop's).
    RoomServerStats ServerStats() const;
    EnetRoomFrontStats FrontStats() const;
    const EnetRoomFrontStats& FrontStats(int loop) const {
        return loops.at(static_cast<std::size_t>(loop))->front.Stats();
    }

private:
    struct Loop {
        Loop(RoomServerSettings serverSettings, EnetRoomFrontSettings frontSettings)
            : server(std::move(serverSettings)), front(server, std::move(frontSettings)) {}
        RoomServer server;
        EnetRoomFront front;
        std::thread thread;
    };

    RoomLoopsSettings settings;
    std::shared_ptr<RoomDirectory> directory;
    std::vector<std::unique_ptr<Loop>> loops;
    std::atomic<bool> isStopping{false};
};

}  // namespace sf
