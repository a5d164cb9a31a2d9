// An on-screen button that is held rather than tapped (the fire buttons): it
// reports the press and the release of the pointer that grabbed it, and a
// release when it is switched off while held, so a trigger is never left down.
#pragma once

#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace sf {

class HoldButton : public Selectable {
public:
    UiEvent<> onPressed;
    UiEvent<> onReleased;

    bool isHeld() const { return isHeldValue; }

    void OnPointerDown(const PointerEvent&) override {
        if (!IsInteractable() || isHeldValue) return;
        isHeldValue = true;
        onPressed.Invoke();
    }
    void OnPointerUp(const PointerEvent&) override { Release(); }
    void OnDisable() override { Release(); }

private:
    void Release() {
        if (!isHeldValue) return;
        isHeldValue = false;
        onReleased.Invoke();
    }
    bool isHeldValue = false;
};

}  // namespace sf
