// Turns a windmill's sails (or a fan) about its local Z axis at `speed`
// degrees per second of scaled time, so a paused game stops it.
#pragma once

#include "platform/engine/Component.h"

namespace sf {

class RotateWindMill : public Component {
public:
    float speed = 20;

    void Update() override;
};

}  // namespace sf
