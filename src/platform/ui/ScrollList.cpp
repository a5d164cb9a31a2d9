/*
 * Rebuilds the whole layout from the items each time: Layout() stacks them, sizes the content to
 * their total, then shifts it by the scroll position times scrollableLength(). Only the normalized
 * position is kept between frames, so when items come or go the list holds its fraction, not its
 * distance. A drag is turned into a fraction and laid out at once.
 */
#include "platform/ui/ScrollList.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"

namespace sf {

void ScrollList::SetContent(RectTransform* content) {
    contentValue = content ? content->ref().Cast<RectTransform>() : ObjectRef<RectTransform>();
}

std::vector<GameObject*> ScrollList::items() const {
    std::vector<GameObject*> found;
    const RectTransform* list = content();
    if (!list) return found;
    const Transform& holder = list->gameObject().transform();
    for (std::size_t i = 0; i < holder.childCount(); ++i) {
        GameObject& item = holder.GetChild(i)->gameObject();
        // Hidden and destroyed items may still be children, but they must take no room.
        if (item.activeSelf() && !item.isDestroyed()) found.push_back(&item);
    }
    return found;
}

std::size_t ScrollList::itemCount() const { return items().size(); }

void ScrollList::ClearItems() {
    const RectTransform* list = content();
    if (!list) return;
    const Transform& holder = list->gameObject().transform();
    // Counting up by index works because destruction waits for the end of the frame; children
    // leaving at once would shift the rest and some would be skipped. Inactive items go too,
    // unlike in items().
    for (std::size_t i = 0; i < holder.childCount(); ++i) engine().Destroy(holder.GetChild(i)->gameObject());
}

void ScrollList::SetNormalizedPosition(float normalized) {
    // clamp would let NaN through, and it would then stay in the position.
    if (std::isnan(normalized)) return;
    position = std::clamp(normalized, 0.0f, 1.0f);
    Layout();
}

void ScrollList::OnDrag(const PointerEvent& event) {
    const float length = scrollableLength();
    if (length <= 0) return;
    // Content follows the finger: dragging up shows what is further down a column.
    const float moved = isVertical ? event.delta.y : -event.delta.x;
    // With content 1000 high in a viewport of 600, 400 can scroll, so dragging up by 100 adds
    // 0.25.
    SetNormalizedPosition(position + moved / length);
}

float ScrollList::scrollableLength() const {
    const RectTransform* list = content();
    const RectTransform* viewport = GetComponent<RectTransform>();
    if (!list || !viewport) return 0;
    const Vector2 contentSize = list->rect().size();
    const Vector2 viewportSize = viewport->rect().size();
    return std::max(0.0f, isVertical ? contentSize.y - viewportSize.y : contentSize.x - viewportSize.x);
}

void ScrollList::Layout() {
    RectTransform* list = content();
    if (!list) return;
    float offset = padding;
    int placed = 0;
    for (GameObject* item : items()) {
        auto* rect = item->GetComponent<RectTransform>();
        if (!rect) continue;
        // Spacing goes between placed items only, so children without a RectTransform add no gap.
        if (placed++ > 0) offset += spacing;
        if (isVertical) {
            // Items hang from the top edge, one below the other.
            rect->SetAnchors({rect->anchorMin().x, 1}, {rect->anchorMax().x, 1});
            rect->SetPivot({rect->pivot().x, 1});
            // With padding 10, spacing 5 and two items 40 high, the items land at -10 and -55 and
            // the content becomes 105 high.
            rect->SetAnchoredPosition({rect->anchoredPosition().x, -offset});
            // sizeDelta is the full height here because both y anchors were just set to the same
            // point.
            offset += rect->sizeDelta().y;
        } else {
            rect->SetAnchors({0, rect->anchorMin().y}, {0, rect->anchorMax().y});
            rect->SetPivot({0, rect->pivot().y});
            rect->SetAnchoredPosition({offset, rect->anchoredPosition().y});
            offset += rect->sizeDelta().x;
        }
    }
    offset += padding;
    if (isVertical) {
        list->SetAnchors({0, 1}, {1, 1});
        list->SetPivot({0.5f, 1});
        list->SetSizeDelta({0, offset});
        list->SetAnchoredPosition({0, 0});
        // Must follow SetSizeDelta, since scrollableLength() measures the content's new size. Up
        // is positive, so the content rises as the position grows; a row moves left instead.
        list->SetAnchoredPosition({0, position * scrollableLength()});
    } else {
        list->SetAnchors({0, 0}, {0, 1});
        list->SetPivot({0, 0.5f});
        list->SetSizeDelta({offset, 0});
        list->SetAnchoredPosition({-position * scrollableLength(), 0});
    }
}

}  // namespace sf
