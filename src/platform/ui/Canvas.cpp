/*
 * Scales screen pixels to canvas units, finds the widget under a pointer and sends it that
 * pointer's events. PointerDown stores a press record by pointer id when some widget handles the
 * press; PointerMove and PointerUp look that record up and do nothing without one. Handlers run in
 * the middle of these methods and may release the pointer or disable the canvas, so events are
 * copied and records looked up again after each send.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Services.h"
#include "platform/ui/Image.h"

namespace sf {
namespace {

// Inactive or disabled components are passed over, so a widget whose handlers are all disabled
// counts as having none.
bool HandlesPointers(const GameObject& object) {
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        const Component* component = object.GetComponentAt(i);
        if (!component->isActiveAndEnabled()) continue;
        if (dynamic_cast<const PointerHandler*>(component)) return true;
    }
    return false;
}

// A raycast-target image stops the hit search even though it handles nothing itself; HandlerFor
// then looks for a handler among its parents.
bool BlocksPointers(const GameObject& object) {
    if (HandlesPointers(object)) return true;
    const Image* image = object.GetComponent<Image>();
    return image && image->isActiveAndEnabled() && image->raycastTarget;
}

// The object that gets the events of a hit: the hit one, or the nearest parent that handles pointers.
GameObject* HandlerFor(GameObject* hit) {
    // The climb ends at the nearest object with a Canvas, after that object has itself been
    // checked, so a press does not leak into an enclosing canvas.
    for (Transform* at = hit ? &hit->transform() : nullptr; at; at = at->parent()) {
        if (HandlesPointers(at->gameObject())) return &at->gameObject();
        if (at->gameObject().GetComponent<Canvas>()) break;
    }
    return nullptr;
}

// Calls every enabled handler on the target. The bound is fixed before the first call, so
// components added by a handler cannot lengthen the loop, and the target is checked again each
// round because a handler may destroy it.
template <class Call>
void Send(const ObjectRef<GameObject>& target, Call call) {
    GameObject* object = target.Get();
    if (!object) return;
    const std::size_t count = object->componentCount();
    for (std::size_t i = 0; i < count && target.Get() && !object->isDestroyed(); ++i) {
        Component* component = object->GetComponentAt(i);
        if (!component || !component->isActiveAndEnabled()) continue;
        if (auto* handler = dynamic_cast<PointerHandler*>(component)) call(*handler);
    }
}

bool IsFinite(Vector2 value) { return std::isfinite(value.x) && std::isfinite(value.y); }

}  // namespace

void Canvas::SetReferenceResolution(Vector2 resolution, float matchWidthOrHeight) {
    // scaleFactor divides by these values and takes logarithms, so a bad one is refused and the
    // previous setting stays.
    if (!IsFinite(resolution) || resolution.x <= 0 || resolution.y <= 0 ||
        !std::isfinite(matchWidthOrHeight)) {
        LogError("Canvas reference resolution must be positive");
        return;
    }
    referenceResolutionValue = resolution;
    match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
}

void Canvas::SetScreenSize(Vector2 pixels) {
    if (!IsFinite(pixels) || pixels.x <= 0 || pixels.y <= 0) {
        LogError("Canvas screen size must be positive");
        return;
    }
    screenSizeValue = pixels;
}

// Runs on every Update, so a size given to SetScreenSize is soon overwritten unless
// followsDeviceScreen is off or the device reports no usable size.
void Canvas::FollowDeviceScreen() {
    if (!followsDeviceScreen || !Services::Has<Device>()) return;
    const Device* device = Services::Get<Device>();
    const ScreenSize screen = device ? device->GetScreenSize() : ScreenSize{};
    if (screen.width <= 0 || screen.height <= 0) return;
    screenSizeValue = {static_cast<float>(screen.width), static_cast<float>(screen.height)};
}

float Canvas::scaleFactor() const {
    // Blends in log space so a screen twice as wide and half as high scales by 1.
    const float logWidth = std::log2(screenSizeValue.x / referenceResolutionValue.x);
    const float logHeight = std::log2(screenSizeValue.y / referenceResolutionValue.y);
    // With a 1280x720 reference, a 2560x720 screen and match 0.5, the logs are 1 and 0, the blend
    // is 0.5 and the scale is 2^0.5, about 1.41.
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

Vector2 Canvas::size() const { return ScreenToCanvas(screenSizeValue); }

Vector2 Canvas::ScreenToCanvas(Vector2 pixels) const { return pixels * (1.0f / scaleFactor()); }

GameObject* Canvas::HitTest(Vector2 canvasPosition) const {
    if (!isActiveAndEnabled()) return nullptr;
    return HitTestBelow(gameObject(), canvasPosition);
}

// Depth-first search from the front: children are tried, last one first, before the object itself.
// They are tried even when the point lies outside their parent's rectangle. An inactive object
// hides its whole subtree.
GameObject* Canvas::HitTestBelow(GameObject& object, Vector2 position) const {
    if (!object.activeInHierarchy() || object.isDestroyed()) return nullptr;
    const Transform& transform = object.transform();
    // Later siblings and children are drawn over earlier ones and their parent.
    for (std::size_t i = transform.childCount(); i-- > 0;) {
        if (GameObject* hit = HitTestBelow(transform.GetChild(i)->gameObject(), position)) return hit;
    }
    // The canvas's own object is not a hit, so empty space returns null.
    if (&object == &gameObject()) return nullptr;
    const RectTransform* rect = object.GetComponent<RectTransform>();
    // An object that blocks nothing lets the search go on to whatever lies beneath it.
    if (rect && rect->rect().Contains(position) && BlocksPointers(object)) return &object;
    return nullptr;
}

GameObject* Canvas::PointerDown(int pointerId, Vector2 screenPosition) {
    if (!IsFinite(screenPosition)) return nullptr;
    // A second press with an id still down first finishes the old one, so its widget gets the
    // release.
    if (presses.count(pointerId)) PointerUp(pointerId, screenPosition);
    const Vector2 position = ScreenToCanvas(screenPosition);
    GameObject* target = HandlerFor(HitTest(position));
    if (!target) return nullptr;
    Press& press = presses[pointerId];
    press.target = target->ref();
    press.event = {pointerId, position, position, {}};
    const PointerEvent event = press.event;
    // Copies, because a handler that disables this canvas clears `presses` and leaves `press`
    // dangling.
    const ObjectRef<GameObject> taken = target->ref();
    Send(taken, [&](PointerHandler& handler) { handler.OnPointerDown(event); });
    return taken.Get();
}

void Canvas::PointerMove(int pointerId, Vector2 screenPosition) {
    auto found = presses.find(pointerId);
    if (found == presses.end() || !IsFinite(screenPosition)) return;
    Press& press = found->second;
    const Vector2 position = ScreenToCanvas(screenPosition);
    // The delta must be taken before the stored position is overwritten.
    press.event.delta = position - press.event.position;
    press.event.position = position;
    const PointerEvent event = press.event;
    const ObjectRef<GameObject> target = press.target;
    Send(target, [&](PointerHandler& handler) { handler.OnPointerMove(event); });
    // A handler may have released this pointer (and erased `press`).
    found = presses.find(pointerId);
    if (found == presses.end()) return;
    // Distance is measured from the press point, not the last move. With a threshold of 10, a
    // press at (100, 100) moved to (106, 108) has travelled exactly 10 and starts a drag. That
    // move sends OnPointerMove, OnBeginDrag and OnDrag in turn; later ones skip OnBeginDrag.
    if (!found->second.isDragging && (position - event.pressPosition).Magnitude() >= dragThreshold) {
        found->second.isDragging = true;
        Send(target, [&](PointerHandler& handler) { handler.OnBeginDrag(event); });
    }
    // OnBeginDrag may have released the pointer too, so the record is looked up once more.
    found = presses.find(pointerId);
    if (found != presses.end() && found->second.isDragging) {
        Send(target, [&](PointerHandler& handler) { handler.OnDrag(event); });
    }
}

void Canvas::PointerUp(int pointerId, Vector2 screenPosition) {
    auto found = presses.find(pointerId);
    if (found == presses.end()) return;
    // The record is copied and erased before any event goes out, so a handler that calls back in
    // finds the pointer already released.
    const Press press = found->second;
    presses.erase(found);
    PointerEvent event = press.event;
    // A position that is not finite still ends the press, at the last known point.
    if (IsFinite(screenPosition)) {
        const Vector2 position = ScreenToCanvas(screenPosition);
        event.delta = position - event.position;
        event.position = position;
    }
    Send(press.target, [&](PointerHandler& handler) { handler.OnPointerUp(event); });
    // A drag ends without a click, even back over its widget. Otherwise the release point is
    // hit-tested again and must lead to the same handler, so pressing one child of a button and
    // releasing over another still clicks.
    if (press.isDragging) {
        Send(press.target, [&](PointerHandler& handler) { handler.OnEndDrag(event); });
    } else if (press.target && HandlerFor(HitTest(event.position)) == press.target.Get()) {
        Send(press.target, [&](PointerHandler& handler) { handler.OnPointerClick(event); });
    }
}

void Canvas::Tap(Vector2 screenPosition, int pointerId) {
    PointerDown(pointerId, screenPosition);
    PointerUp(pointerId, screenPosition);
}

void Canvas::OnDisable() { CancelPresses(); }

// Drops the presses without sending OnPointerUp or OnEndDrag; later moves and releases of those
// pointers find no record.
void Canvas::CancelPresses() { presses.clear(); }

std::vector<Canvas*> CanvasesInDrawOrder(const Engine& engine) {
    std::vector<Canvas*> canvases = engine.FindObjectsOfType<Canvas>();
    // The stable sort keeps canvases of equal order in the sequence the engine listed them.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return canvases;
}

}  // namespace sf
