// The room service client that talks to a roomd over UDP (ENet).
#pragma once

#include "platform/room/EnetRoomConnection.h"
#include "platform/room/RoomClient.h"

namespace sf {

class EnetRoomClient : public RoomClient {
public:
    EnetRoomClient(RoomServerAddress address, PostToMainThread post, RoomClientSettings settings = {})
        : RoomClient(std::make_unique<EnetRoomConnection>(std::move(address), post), post,
                     std::move(settings)) {}
};

}  // namespace sf
