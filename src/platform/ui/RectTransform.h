// The rectangle of a widget inside its parent widget, as anchors and offsets:
// the anchors pick points of the parent's rectangle (0,0 bottom-left, 1,1 top-
// right), sizeDelta adds to the span between them, and anchoredPosition places
// the pivot relative to the anchor point. Rectangles are in canvas units with y
// up; the root is the Canvas. It sits beside the object's Transform and uses the
// same parent/child hierarchy, so activating and finding work as for any object.
#pragma once

#include "base/Math.h"
#include "platform/engine/Component.h"

namespace sf {

class Canvas;

struct UiRect {
    Vector2 min;
    Vector2 max;

    Vector2 size() const { return max - min; }
    Vector2 center() const { return (min + max) * 0.5f; }
    bool Contains(Vector2 point) const {
        return point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y;
    }
};

class RectTransform : public Component {
public:
    Vector2 anchorMin() const { return anchorMinValue; }
    Vector2 anchorMax() const { return anchorMaxValue; }
    // Both anchors at one point (the usual case for controls placed in a corner).
    void SetAnchors(Vector2 point) { SetAnchors(point, point); }
    void SetAnchors(Vector2 min, Vector2 max);
    Vector2 pivot() const { return pivotValue; }
    void SetPivot(Vector2 pivot);
    Vector2 anchoredPosition() const { return anchoredPositionValue; }
    void SetAnchoredPosition(Vector2 position);
    Vector2 sizeDelta() const { return sizeDeltaValue; }
    void SetSizeDelta(Vector2 size);
    // Sets sizeDelta so the rectangle has this size with the current anchors.
    void SetSize(Vector2 size);

    // The parent widget's rectangle (the canvas rectangle at the root, or an empty one).
    UiRect parentRect() const;
    // This widget's rectangle in canvas units.
    UiRect rect() const;
    // Where the pivot is, in canvas units; setting it moves anchoredPosition.
    Vector2 pivotPosition() const;
    void SetPivotPosition(Vector2 position);

    // The canvas this widget belongs to, or null.
    Canvas* canvas() const;
    RectTransform* parentRectTransform() const;

private:
    Vector2 anchorMinValue{0.5f, 0.5f};
    Vector2 anchorMaxValue{0.5f, 0.5f};
    Vector2 pivotValue{0.5f, 0.5f};
    Vector2 anchoredPositionValue;
    Vector2 sizeDeltaValue{100, 100};
};

}  // namespace sf
