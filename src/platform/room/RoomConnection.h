// The byte-moving half of a room client: ENet to a roomd, or a direct line to a
// RoomServer in the same process. Every callback runs on the main thread, through the
// poster the connection was built with, and never after Close or destruction.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "roomd/wire/Messages.h"

namespace sf {

using PostToMainThread = std::function<void(std::function<void()>)>;

struct RoomConnectionCallbacks {
    std::function<void()> onOpened;
    std::function<void(ServerMessage)> onMessage;
    // ConnectFailed when it never opened; otherwise the server's cause or ConnectionLost.
    std::function<void(DisconnectCause)> onClosed;
};

class RoomConnection {
public:
    virtual ~RoomConnection() = default;

    // Starts opening; a connection opened before is closed first.
    virtual void Open(RoomConnectionCallbacks callbacks) = 0;
    virtual void Send(const ClientMessage& message) = 0;
    // Closes on purpose; no callback follows.
    virtual void Close() = 0;
    // Closes this connection and opens one to another address of the same server (a room
    // on another loop), with the same callbacks. False when this connection cannot move.
    virtual bool Redirect(const std::string& host, std::uint16_t port) = 0;
};

}  // namespace sf
