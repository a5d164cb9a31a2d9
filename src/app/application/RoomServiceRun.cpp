/*
 * Reads the room server's address from the deployment, and if it is usable creates the client,
 * registers it and gives it a ticker object. A deployment without the keys is a normal offline
 * setup and is just logged, while bad values are logged as an error; both leave client null.
 */
#include "app/application/RoomServiceRun.h"

#include <limits>

#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Services.h"
#include "platform/room/EnetRoomClient.h"
#include "platform/room/RoomServiceTicker.h"
#include "platform/settings/DeploymentSettings.h"

namespace sf {

RoomServiceRun::RoomServiceRun(Engine& engine, const DeploymentSettings& deployment) {
    if (!deployment.HasKey("room_server_host") || !deployment.HasKey("room_server_port")) {
        Log("Room service: the deployment names no room server; online matches are off");
        return;
    }
    const auto host = deployment.GetText("room_server_host");
    const auto port = deployment.GetInteger("room_server_port");
    // The range is checked before the cast to 16 bits, where 70000 would silently become 4464.
    if (!host || host->empty() || !port || *port <= 0 || *port > std::numeric_limits<std::uint16_t>::max()) {
        LogError("Room service: \"room_server_host\" and \"room_server_port\" must name a host and a port 1-65535");
        return;
    }
    RoomServerAddress address;
    address.host = *host;
    address.port = static_cast<std::uint16_t>(*port);
    RoomClientSettings settings;
    // Without a readable room_app_id the default from RoomClientSettings stays.
    if (deployment.HasKey("room_app_id")) settings.appId = deployment.GetText("room_app_id").value_or(settings.appId);
    client = std::make_unique<EnetRoomClient>(std::move(address), engine.MainThreadPoster(), std::move(settings));
    Services::Set<RoomService>(client.get());

    GameObject& ticker = engine.CreateGameObject("RoomServiceTicker");
    ticker.AddComponent<RoomServiceTicker>();
    engine.DontDestroyOnLoad(ticker);
}

RoomService* RoomServiceRun::service() const { return client.get(); }

// The body runs before client is destroyed, so the registration is gone before the object; with no
// client there is nothing to clear.
RoomServiceRun::~RoomServiceRun() {
    if (client) Services::Set<RoomService>(nullptr);
}

}  // namespace sf
