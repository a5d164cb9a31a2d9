// The on-screen movement stick. A press on it grabs it; every move then sets
// the deflection, the offset from the stick's centre divided by its range,
// each axis in -1..1 and never longer than 1, and reports it; the release
// returns it to (0, 0) and reports that. Reset() drops it without a report
// (what a respawn does). Deflections shorter than deadZone count as zero.
#pragma once

#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace sf {

class Joystick : public Selectable {
public:
    UiEvent<Vector2> onValueChanged;
    UiEvent<> onReleased;

    // Canvas units from the centre to full deflection; 0 means half the stick's smaller side.
    float range = 0;
    float deadZone = 0;

    Vector2 deflection() const { return deflectionValue; }
    bool isHeld() const { return isHeldValue; }
    void Reset();

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerMove(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;
    void OnDisable() override { Reset(); }

private:
    void Follow(Vector2 position);

    Vector2 deflectionValue;
    bool isHeldValue = false;
};

}  // namespace sf
