/*
 * Finds widgets that have neither a rectangle nor a canvas, adopts the roots of their trees and
 * stacks their rows in a centred column. Each Update drops dead references, collects and adopts
 * new roots, adds rectangles, then measures with BlockHeight and positions with Place. The
 * automatic list records which rectangles were made here, and measuring and placing both skip
 * children outside it. BlockHeight and Place must agree on row heights and spacing, or blocks
 * would overlap or drift off centre.
 */
#include "client/UiAutoLayout.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Toggle.h"

namespace sf {
namespace {

// Adds to found the root of each tree that holds such a T. Once a root is adopted, its Canvas
// makes the upward walk skip the tree on later frames.
template <class T>
void CollectRoots(const Engine& engine, std::vector<GameObject*>& found) {
    for (T* widget : engine.FindObjectsOfType<T>(true)) {
        GameObject& object = widget->gameObject();
        if (object.isDestroyed() || object.GetComponent<RectTransform>()) continue;
        bool hasCanvas = false;
        for (const Transform* at = &object.transform(); at && !hasCanvas; at = at->parent())
            hasCanvas = at->gameObject().GetComponent<Canvas>() != nullptr;
        if (hasCanvas) continue;
        GameObject* root = &object.transform().root().gameObject();
        // Several widgets, or several calls with different types, can lead to the same root, which
        // must be adopted only once.
        if (std::find(found.begin(), found.end(), root) == found.end()) found.push_back(root);
    }
}

}  // namespace

// The widget's kind sets a minimum that large text can exceed: a button with font size 20 has a
// text row of 32 and gets 56, while font size 40 gives it 64. An image counts only when nothing
// else sets the height.
float UiAutoLayout::RowHeight(const GameObject& object) {
    const Label* label = object.GetComponent<Label>();
    const float textRow = label && !label->text().empty() ? label->fontSize * 1.6f : 0;
    if (object.GetComponent<Button>()) return std::max(textRow, 56.0f);
    if (object.GetComponent<Toggle>() || object.GetComponent<TextInput>() || object.GetComponent<Slider>())
        return std::max(textRow, 48.0f);
    if (textRow > 0) return textRow;
    if (object.GetComponent<Image>()) return 24;
    return 0;
}

// Compares the component itself, so a rectangle made elsewhere is not taken for one of this
// layout's.
bool UiAutoLayout::IsAutomatic(const GameObject& object) const {
    const RectTransform* rect = object.GetComponent<RectTransform>();
    return rect && std::any_of(automatic.begin(), automatic.end(),
                               [rect](const ObjectRef<Component>& entry) { return entry.Get() == rect; });
}

void UiAutoLayout::Adopt(GameObject& root) {
    if (!root.GetComponent<Canvas>()) root.AddComponent<Canvas>();
    roots.push_back(root.ref());
}

void UiAutoLayout::AddMissingRects(GameObject& root) {
    // Every object of the tree between the root and a widget gets a rectangle,
    // so the pointer routing reaches the widgets through their parents.
    std::vector<Transform*> pending{&root.transform()};
    while (!pending.empty()) {
        Transform* at = pending.back();
        pending.pop_back();
        for (std::size_t i = 0; i < at->childCount(); ++i) {
            GameObject& child = at->GetChild(i)->gameObject();
            // The subtree is skipped as well, since the child is not put on the pending stack.
            if (child.GetComponent<RectTransform>()) continue;  // laid out by whoever built it
            if (RectTransform* rect = child.AddComponent<RectTransform>()) automatic.push_back(rect->ref());
            pending.push_back(&child.transform());
        }
    }
}

// An object's own row plus the blocks of its automatic children, with spacing only between parts
// that have height. A label row of 32 over a button of 56 gives 32 + 12 + 56 = 100; an inactive
// object gives 0 with everything under it.
float UiAutoLayout::BlockHeight(const GameObject& object) const {
    if (!object.activeSelf()) return 0;
    float height = RowHeight(object);
    const Transform& transform = object.transform();
    for (std::size_t i = 0; i < transform.childCount(); ++i) {
        const GameObject& child = transform.GetChild(i)->gameObject();
        if (!IsAutomatic(child)) continue;
        const float block = BlockHeight(child);
        if (block > 0) height += (height > 0 ? rowSpacing : 0) + block;
    }
    return height;
}

// Puts the object's row directly below top, then its children under it. The object must have a
// RectTransform, which callers ensure by testing IsAutomatic first. The y axis points up, so
// moving down the column subtracts.
void UiAutoLayout::Place(GameObject& object, float top, const UiRect& area) {
    RectTransform* rect = object.GetComponent<RectTransform>();
    const float row = RowHeight(object);
    const float width = std::min(columnWidth, area.size().x);
    const Vector2 min{area.center().x - width * 0.5f, top - row};
    // Placed in canvas units whatever the parent's rectangle is.
    const UiRect parent = rect->parentRect();
    rect->SetAnchors({0, 0});
    rect->SetPivot({0, 0});
    rect->SetSizeDelta({width, row});
    // The offset is taken from the parent's rectangle, so a parent has to be placed before its
    // children.
    rect->SetAnchoredPosition(min - parent.min);
    float below = top - row;
    const Transform& transform = object.transform();
    for (std::size_t i = 0; i < transform.childCount(); ++i) {
        GameObject& child = transform.GetChild(i)->gameObject();
        if (!IsAutomatic(child)) continue;
        const float block = BlockHeight(child);
        if (block <= 0) continue;
        // An object without a row of its own starts its first child right at top, just as
        // BlockHeight counts it. With top 300 and a row of 32, a child of 56 starts at 256 and
        // ends at 200, matching the block of 100.
        if (below < top) below -= rowSpacing;
        Place(child, below, area);
        below -= block;
    }
}

void UiAutoLayout::Update(Engine& engine) {
    // Dead references go first, because the loop below dereferences each root without a null
    // check.
    std::erase_if(roots, [](const ObjectRef<GameObject>& root) { return !root.Get(); });
    std::erase_if(automatic, [](const ObjectRef<Component>& rect) { return !rect.Get(); });
    // Roots are gathered in full before the first one is adopted, so adding a Canvas cannot affect
    // the search.
    std::vector<GameObject*> found;
    CollectRoots<Label>(engine, found);
    CollectRoots<Image>(engine, found);
    CollectRoots<Selectable>(engine, found);
    // A lone widget at the top of a scene becomes its own canvas and fills the screen.
    for (GameObject* root : found) Adopt(*root);
    for (const ObjectRef<GameObject>& rootRef : roots) {
        GameObject* root = rootRef.Get();
        AddMissingRects(*root);
        const Canvas* canvas = root->GetComponent<Canvas>();
        if (!canvas) continue;
        const UiRect area{{0, 0}, canvas->size()};
        // The visible blocks, stacked as one column centred on the screen.
        float total = 0;
        const Transform& transform = root->transform();
        // Only the children are stacked; the root's own row is not part of the total.
        for (std::size_t i = 0; i < transform.childCount(); ++i) {
            const GameObject& child = transform.GetChild(i)->gameObject();
            if (!IsAutomatic(child)) continue;
            const float block = BlockHeight(child);
            if (block > 0) total += (total > 0 ? rowSpacing : 0) + block;
        }
        // On a canvas 600 high, blocks of 32 and 56 total 100, so the column starts at 350: the
        // first covers 350 to 318, the second 306 to 250, centred on 300.
        float top = area.center().y + total * 0.5f;
        for (std::size_t i = 0; i < transform.childCount(); ++i) {
            GameObject& child = transform.GetChild(i)->gameObject();
            if (!IsAutomatic(child)) continue;
            const float block = BlockHeight(child);
            if (block <= 0) continue;
            Place(child, top, area);
            top -= block + rowSpacing;
        }
    }
}

}  // namespace sf
