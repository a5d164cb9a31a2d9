// Drives the registered room service once a frame (state updates of owned views at
// the room's send rate). Put it on an object that survives scene loads.
#pragma once

#include "platform/engine/Component.h"

namespace sf {

class RoomServiceTicker : public Component {
public:
    void Update() override;
};

}  // namespace sf
