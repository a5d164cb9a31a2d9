// The room service client wired to an InProcessRoomHub: the full client, no network.
#pragma once

#include "platform/room/InProcessRoomHub.h"
#include "platform/room/RoomClient.h"

namespace sf {

class InProcessRoomClient : public RoomClient {
public:
    InProcessRoomClient(InProcessRoomHub& hub, PostToMainThread post, RoomClientSettings settings = {});

    // The connection drops as a lost network would; the server keeps this player's slot.
    void SimulateConnectionLoss() { hub.DropConnection(connection()); }

private:
    InProcessRoomHub& hub;
};

}  // namespace sf
