// Moves the HUD's top-left group clear of the rounded corners and camera notch
// of wide phones: on a screen wider than 1.9 times its height the group's
// anchored position becomes (50, 0), once, at creation; other screens keep the
// scene's place.
#pragma once

#include "platform/engine/Component.h"

namespace sf {

class RectTransform;

class AutoAlignTopLeft : public Component {
public:
    RectTransform* rectTopLeft = nullptr;

    void Start() override;
};

}  // namespace sf
