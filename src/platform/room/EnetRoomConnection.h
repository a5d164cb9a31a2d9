// A room connection to a roomd over ENet. A network thread services the socket and
// posts what arrives to the main thread; sends go out at once from the caller's thread
// under the same lock, so a call never waits for the network thread's next turn.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/room/RoomConnection.h"
#include "roomd/front/EnetLibrary.h"

struct _ENetHost;
struct _ENetPeer;

namespace sf {

struct RoomServerAddress {
    std::string host = "127.0.0.1";
    std::uint16_t port = 0;
    std::uint32_t connectTimeoutMilliseconds = 5000;
    // How long an unanswered server lives before the connection counts as lost.
    std::uint32_t peerTimeoutMilliseconds = 10000;
};

class EnetRoomConnection : public RoomConnection {
public:
    EnetRoomConnection(RoomServerAddress address, PostToMainThread post);
    ~EnetRoomConnection() override;

    void Open(RoomConnectionCallbacks callbacks) override;
    void Send(const ClientMessage& message) override;
    void Close() override;
    bool Redirect(const std::string& host, std::uint16_t port) override;
    // Ends the connection without a goodbye, as a lost network would; reported as ConnectionLost.
    void DropWithoutGoodbye() { isDropping = true; }

private:
    void Start();
    void Run(std::weak_ptr<RoomConnectionCallbacks> target);
    template <class Call>
    void PostCall(const std::weak_ptr<RoomConnectionCallbacks>& target, Call call);

    RoomServerAddress address;  // where Open connects: the server's first loop
    RoomServerAddress current;  // where this connection goes: `address`, or a room's loop
    PostToMainThread post;
    EnetLibrary library;
    std::shared_ptr<RoomConnectionCallbacks> callbacks;
    std::mutex mutex;  // guards host and peer: ENet is not thread-safe
    _ENetHost* host = nullptr;
    _ENetPeer* peer = nullptr;
    bool isOpen = false;
    std::atomic<bool> isStopping{false};
    std::atomic<bool> isDropping{false};
    std::thread thread;
};

}  // namespace sf
