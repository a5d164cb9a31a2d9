// Hides and locks the pointer every frame through the PointerLock service, for
// scenes looked around in with the mouse. A menu needs its pointer, so on an
// object inside a Canvas it never locks (and says so once); Escape in the
// window always frees the pointer whatever this asks.
#pragma once

#include "platform/engine/Component.h"

namespace sf {

class CursorLockHide : public Component {
public:
    void Start() override;
    void Update() override;

private:
    bool isOnMenu = false;
};

}  // namespace sf
