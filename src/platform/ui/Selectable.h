// The base of widgets the player operates (buttons, toggles, sliders, text
// inputs): they answer pointers only while interactable and active, and still
// block pointers to what lies beneath them while not.
#pragma once

#include "platform/engine/Component.h"
#include "platform/ui/PointerEvents.h"

namespace sf {

class Selectable : public Component, public PointerHandler {
public:
    bool interactable = true;
    bool IsInteractable() const { return interactable && isActiveAndEnabled() && !isDestroyed(); }
};

}  // namespace sf
