// A prop that turns by a fixed number of degrees about each local axis every
// physics step. The speeds set in the scene are scaled once, by the duration of
// the first frame, and kept from then on; both named spinning props share this.
#pragma once

#include "platform/engine/Component.h"

namespace sf {

class SpinningProp : public Component {
public:
    float rotation_x = 0;
    float rotation_y = 0;
    float rotation_z = 0;

    void Start() override;
    void FixedUpdate() override;
};

}  // namespace sf
