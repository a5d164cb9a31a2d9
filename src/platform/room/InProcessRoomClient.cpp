/*
 * Builds the full room client over a connection made by the hub, sharing one post queue.
 */
#include "platform/room/InProcessRoomClient.h"

namespace sf {

InProcessRoomClient::InProcessRoomClient(InProcessRoomHub& hub, PostToMainThread post,
                                         RoomClientSettings settings)
    : RoomClient(hub.MakeConnection(post), post, std::move(settings)), hub(hub) {}

}  // namespace sf
