// Pointer (touch or mouse) events that the Canvas hands to widgets: press,
// release, click (released over the widget it was pressed on, without a drag),
// every move of a pressed pointer, and begin/drag/end once the pointer moved
// past the drag threshold. Positions
// are in canvas units. A component that wants them also derives from PointerHandler.
#pragma once

#include "base/Math.h"

namespace sf {

struct PointerEvent {
    int pointerId = 0;
    Vector2 position;       // now
    Vector2 pressPosition;  // where the pointer went down
    Vector2 delta;          // since the last event of this pointer
};

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
    virtual void OnPointerMove(const PointerEvent&) {}
    virtual void OnBeginDrag(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnEndDrag(const PointerEvent&) {}
};

}  // namespace sf
