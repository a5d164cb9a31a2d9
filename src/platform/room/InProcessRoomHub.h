// A RoomServer in the same process with direct lines to it, for tests and offline
// tools: no sockets, no threads, time set by the caller. Requests reach the server at
// once; its answers and reports are posted to each client's main thread, so a test
// that runs its main-thread queue sees exactly what a networked client would, in order.
#pragma once

#include <map>
#include <memory>

#include "platform/room/RoomConnection.h"
#include "roomd/core/RoomServer.h"

namespace sf {

class InProcessRoomHub {
public:
    // The hub's clock moves only with AdvanceTime, so by default it has no flood limit:
    // a test that never moves time would otherwise be cut off after a burst of packets.
    static RoomServerSettings DefaultSettings();
    explicit InProcessRoomHub(RoomServerSettings settings = DefaultSettings());
    ~InProcessRoomHub();
    InProcessRoomHub(const InProcessRoomHub&) = delete;
    InProcessRoomHub& operator=(const InProcessRoomHub&) = delete;

    std::unique_ptr<RoomConnection> MakeConnection(PostToMainThread post);

    // Moves the server's clock on (slot expiry, room list) and sends what it queued.
    void AdvanceTime(double seconds);
    double Now() const { return now; }
    // Cuts a connection as a lost network would: the server keeps the player's slot.
    void DropConnection(const RoomConnection& connection);

    RoomServer& server() { return roomServer; }

private:
    class Line;
    friend class Line;

    void Pump();

    RoomServer roomServer;
    double now = 0;
    PeerId nextPeer = 1;
    std::map<PeerId, Line*> lines;
};

}  // namespace sf
