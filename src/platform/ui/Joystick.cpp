/*
 * Turns one press into a stick deflection, from grab through moves to release.
 */
#include "platform/ui/Joystick.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace sf {

void Joystick::Reset() {
    isHeldValue = false;
    deflectionValue = {};
}

void Joystick::OnPointerDown(const PointerEvent& event) {
    // A refused press leaves the stick unheld, so its moves and release are ignored.
    if (!IsInteractable()) return;
    isHeldValue = true;
    Follow(event.position);
}

void Joystick::OnPointerMove(const PointerEvent& event) {
    if (isHeldValue) Follow(event.position);
}

void Joystick::OnPointerUp(const PointerEvent&) {
    if (!isHeldValue) return;
    // Reset comes first so that onReleased handlers already read a zero deflection.
    Reset();
    onReleased.Invoke();
}

void Joystick::Follow(Vector2 position) {
    const RectTransform* rect = GetComponent<RectTransform>();
    if (!rect) return;
    const UiRect area = rect->rect();
    const float reach = range > 0 ? range : std::min(area.size().x, area.size().y) / 2;
    if (reach <= 0) return;
    Vector2 offset = (position - area.center()) * (1.0f / reach);
    const float length = offset.Magnitude();
    // With a reach of 100, an offset of (300, 400) becomes (3, 4), length 5, then (0.6, 0.8).
    if (length > 1) offset = offset * (1.0f / length);
    if (length < deadZone) offset = {};
    deflectionValue = offset;
    onValueChanged.Invoke(deflectionValue);
}

}  // namespace sf
