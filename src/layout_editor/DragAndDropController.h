// The drag handle on each control copy of the layout editor: the copy follows the
// pointer and keeps the spot where it was grabbed. Touches are projected into the
// dragging plane (the editor's full-screen rectangle); a touch that cannot be
// projected (no plane, or the plane hidden) leaves the copy where it is. Positions
// are neither limited to the screen nor snapped.
#pragma once

#include "base/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/ObjectRef.h"
#include "platform/ui/PointerEvents.h"

namespace sf {

class RectTransform;

class DragAndDropController : public Component, public PointerHandler {
public:
    ObjectRef<GameObject> m_DraggingPlane;
    Vector2 deltaTouch;

    void OnBeginDrag(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;
    void OnEndDrag(const PointerEvent&) override {}

private:
    // The touch as a point of the plane, in canvas units; false when it cannot be projected.
    bool Project(Vector2 touch, Vector2& projected) const;
    RectTransform* rect = nullptr;
};

}  // namespace sf
