// The run's room service: an ENet client for the room server the deployment
// names ("room_server_host", "room_server_port", "room_app_id"), registered as
// the RoomService for as long as this object lives, with its frame ticker on an
// object that survives scene loads. Nothing is registered when the deployment
// names no room server, so matchmaking reports a failed connection instead.
#pragma once

#include <memory>

namespace sf {

class DeploymentSettings;
class Engine;
class EnetRoomClient;
class RoomService;

class RoomServiceRun {
public:
    RoomServiceRun(Engine& engine, const DeploymentSettings& deployment);
    ~RoomServiceRun();
    RoomServiceRun(const RoomServiceRun&) = delete;
    RoomServiceRun& operator=(const RoomServiceRun&) = delete;

    // The registered service, or null when the deployment names no room server.
    RoomService* service() const;

private:
    std::unique_ptr<EnetRoomClient> client;
};

}  // namespace sf
