// The room service client that talks to a roomd over UDP (ENet).
#pragma once

#include "platform/room/EnetRoomConnection.h"
#include "platform/room/RoomClient.h"

namespace sf {

class EnetRoomClient : public RoomClient {
public:
    EnetRoomClient(RoomServerAddress address, PostToMainThread post, RoomClientSettings settings = {})
        : EnetRoomClient(new EnetRoomConnection(std::move(address), post), post, std::move(settings)) {}

    // The connection drops as a lost network would: no goodbye, so the server keeps this
    // player's slot until its own timeout.
    void SimulateConnectionLoss() { enetConnection->DropWithoutGoodbye(); }

private:
    EnetRoomClient(EnetRoomConnection* made, PostToMainThread post, RoomClientSettings settings)
        : RoomClient(std::unique_ptr<RoomConnection>(made), std::move(post), std::move(settings)),
          enetConnection(made) {}

    EnetRoomConnection* enetConnection;  // owned by the base
};

}  // namespace sf
