/*
 * Moves a control copy with the pointer: the start of a drag records the offset from finger to
 * pivot, and each later event adds that offset to the new touch.
 */
#include "layout_editor/DragAndDropController.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace sf {

bool DragAndDropController::Project(Vector2 touch, Vector2& projected) const {
    const GameObject* plane = m_DraggingPlane.Get();
    if (plane == nullptr || !plane->activeInHierarchy() || plane->GetComponent<RectTransform>() == nullptr)
        return false;
    // A NaN or infinite touch would otherwise end up in the copy's position.
    if (!std::isfinite(touch.x) || !std::isfinite(touch.y)) return false;
    projected = touch;
    return true;
}

void DragAndDropController::OnBeginDrag(const PointerEvent& event) {
    rect = gameObject().GetComponent<RectTransform>();
    if (rect == nullptr) return;
    // The grab is where the finger went down, before it travelled the drag threshold.
    Vector2 projected;
    if (!Project(event.pressPosition, projected)) return;
    // Pivot (100, 50) pressed at (110, 45) gives (-10, 5); a pointer at (130, 45) then puts the
    // pivot at (120, 50).
    deltaTouch = rect->pivotPosition() - projected;
    OnDrag(event);
}

void DragAndDropController::OnDrag(const PointerEvent& event) {
    if (rect == nullptr) return;
    Vector2 projected;
    if (Project(event.position, projected)) rect->SetPivotPosition(projected + deltaTouch);
}

}  // namespace sf
