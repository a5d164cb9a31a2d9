// A button (btnRetry, btnOK...): its onClick handlers run when it is tapped or
// when Click() is called, only while it is interactable and active.
#pragma once

#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace sf {

class Button : public Selectable {
public:
    UiEvent<> onClick;

    // Runs the click handlers; false (nothing runs) when the button cannot be pressed.
    bool Click();

    void OnPointerClick(const PointerEvent&) override { Click(); }
};

}  // namespace sf
