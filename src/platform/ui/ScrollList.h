// A scrolling list (friend lists, mission boards, recovery accounts): its
// content object holds one child per item, laid out in a column (or a row)
// with spacing; the scroll position moves the content inside the viewport,
// normalized from 0 (the start: top, or left) to 1 (the end), opening at 0.
// Dragging the list (not one of its buttons) scrolls it with the finger.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/ObjectRef.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"

namespace sf {

class ScrollList : public Component, public PointerHandler {
public:
    bool isVertical = true;
    float spacing = 0;
    float padding = 0;

    // The object whose children are the items; it must carry a RectTransform.
    RectTransform* content() const { return contentValue.Get(); }
    void SetContent(RectTransform* content);
    std::size_t itemCount() const;
    // The item children that are active, in order.
    std::vector<GameObject*> items() const;
    // Destroys every item (at the end of the frame, as all destruction).
    void ClearItems();

    float normalizedPosition() const { return position; }
    void SetNormalizedPosition(float normalized);
    // Places the items and the content now (LateUpdate does it each frame).
    void Layout();
    // How far the content reaches past the viewport, in canvas units (0 when it fits).
    float scrollableLength() const;

    void LateUpdate() override { Layout(); }
    void OnDrag(const PointerEvent& event) override;

private:
    ObjectRef<RectTransform> contentValue;
    float position = 0;
};

}  // namespace sf
