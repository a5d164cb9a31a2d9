#include "platform/room/RoomServiceTicker.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Services.h"
#include "platform/room/RoomService.h"

namespace sf {

void RoomServiceTicker::Update() {
    // Unscaled: a paused game still keeps the other players' copies in line.
    if (Services::Has<RoomService>()) Services::Get<RoomService>()->Tick(engine().time().unscaledTime);
}

}  // namespace sf
