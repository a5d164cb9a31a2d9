/*
 * Works out a widget's rectangle on demand: rect() asks parentRect(), which asks the parent's
 * rect(), and so on up to an object with a Canvas, which answers with its size from (0,0). No
 * result is stored, so a change to an ancestor shows in the next call, at the cost of a walk up
 * the tree. The setters keep the old value and log when given NaN or infinity, which would
 * otherwise spread into the rectangles of all children.
 */
#include "platform/ui/RectTransform.h"

#include "base/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"

namespace sf {
namespace {

bool IsFinite(Vector2 value) { return std::isfinite(value.x) && std::isfinite(value.y); }

Vector2 Multiply(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }

}  // namespace

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    if (!IsFinite(min) || !IsFinite(max)) {
        LogError("RectTransform of '" + gameObject().name() + "': anchors must be finite");
        return;
    }
    anchorMinValue = min;
    anchorMaxValue = max;
}

void RectTransform::SetPivot(Vector2 pivot) {
    if (!IsFinite(pivot)) {
        LogError("RectTransform of '" + gameObject().name() + "': pivot must be finite");
        return;
    }
    pivotValue = pivot;
}

void RectTransform::SetAnchoredPosition(Vector2 position) {
    if (!IsFinite(position)) {
        LogError("RectTransform of '" + gameObject().name() + "': position must be finite");
        return;
    }
    anchoredPositionValue = position;
}

void RectTransform::SetSizeDelta(Vector2 size) {
    if (!IsFinite(size)) {
        LogError("RectTransform of '" + gameObject().name() + "': size must be finite");
        return;
    }
    sizeDeltaValue = size;
}

void RectTransform::SetSize(Vector2 size) {
    // The parent's size and the anchors are read now, so set the anchors first. With x anchors 0
    // and 1 in a parent 400 wide, a width of 300 gives a sizeDelta of -100.
    const Vector2 span = Multiply(anchorMaxValue - anchorMinValue, parentRect().size());
    SetSizeDelta(size - span);
}

RectTransform* RectTransform::parentRectTransform() const {
    const Transform* parent = gameObject().transform().parent();
    // Looks one level up only: a parent without a RectTransform gives null, and parentRect() is
    // then empty.
    return parent ? parent->gameObject().GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::canvas() const {
    for (const Transform* at = &gameObject().transform(); at; at = at->parent()) {
        if (Canvas* found = at->gameObject().GetComponent<Canvas>()) return found;
    }
    return nullptr;
}

UiRect RectTransform::parentRect() const {
    if (const Canvas* own = gameObject().GetComponent<Canvas>()) return {{0, 0}, own->size()};
    if (const RectTransform* parent = parentRectTransform()) return parent->rect();
    return {};
}

UiRect RectTransform::rect() const {
    if (const Canvas* own = gameObject().GetComponent<Canvas>()) return {{0, 0}, own->size()};
    const UiRect parent = parentRect();
    const Vector2 parentSize = parent.size();
    const Vector2 anchorLow = parent.min + Multiply(anchorMinValue, parentSize);
    const Vector2 anchorHigh = parent.min + Multiply(anchorMaxValue, parentSize);
    const Vector2 size = (anchorHigh - anchorLow) + sizeDeltaValue;
    // Example in x: parent 0 to 200, both anchors and pivot 0.5, sizeDelta 100, anchoredPosition
    // 10. The anchor is at 100, the pivot at 110, and the rectangle runs from 60 to 160.
    const Vector2 pivotAt = anchorLow + Multiply(anchorHigh - anchorLow, pivotValue) + anchoredPositionValue;
    const Vector2 min = pivotAt - Multiply(size, pivotValue);
    return {min, min + size};
}

Vector2 RectTransform::pivotPosition() const {
    const UiRect area = rect();
    return area.min + Multiply(area.size(), pivotValue);
}

void RectTransform::SetPivotPosition(Vector2 position) {
    // The pivot moves one to one with anchoredPosition, so adding the missing distance is enough.
    SetAnchoredPosition(anchoredPositionValue + (position - pivotPosition()));
}

}  // namespace sf
