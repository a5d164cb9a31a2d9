/*
 * Queues raw touch and mouse events and replays them in arrival order at the start of a frame.
 * Publish first clears what belonged to the last frame, then updates the touch list and button
 * state event by event and routes each to a canvas. A press binds its pointer id to the canvas
 * that took it, and later moves and the release go to that canvas until the binding is erased.
 */
#include "platform/ui/PointerInput.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Selectable.h"

namespace sf {
namespace {

bool IsFinite(Vector2 value) { return std::isfinite(value.x) && std::isfinite(value.y); }

bool IsButton(int button) { return button >= 0 && button < 3; }

}  // namespace

PointerInput::PointerInput(Engine& engine) : engine(engine) {
    // The hook captures `this`, so the destructor has to remove it.
    hookId = engine.AddFrameStartHook([this] { Publish(); });
}

PointerInput::~PointerInput() { engine.RemoveFrameStartHook(hookId); }

void PointerInput::Queue(EventKind kind, int id, Vector2 position) {
    if (!IsFinite(position)) {
        LogError("Pointer input: position is not finite; event dropped");
        return;
    }
    pending.push_back({kind, id, position});
}

void PointerInput::TouchDown(int fingerId, Vector2 position) {
    Queue(EventKind::TouchDown, fingerId, position);
}

void PointerInput::TouchMove(int fingerId, Vector2 position) {
    Queue(EventKind::TouchMove, fingerId, position);
}

void PointerInput::TouchUp(int fingerId, Vector2 position) { Queue(EventKind::TouchUp, fingerId, position); }

// A cancel carries no position; Publish uses the finger's last one.
void PointerInput::TouchCancel(int fingerId) { Queue(EventKind::TouchCancel, fingerId, {}); }

void PointerInput::MouseMove(Vector2 position) { Queue(EventKind::MouseMove, 0, position); }

void PointerInput::MouseButton(int button, bool isDown) {
    if (!IsButton(button)) {
        LogError("Pointer input: no mouse button " + std::to_string(button));
        return;
    }
    // The button number travels in the id field.
    Queue(isDown ? EventKind::MouseDown : EventKind::MouseUp, button, mousePositionValue);
}

// The range check must come first, as it guards the array index.
bool PointerInput::GetMouseButton(int button) const { return IsButton(button) && held[button]; }

bool PointerInput::GetMouseButtonDown(int button) const { return IsButton(button) && wentDown[button]; }

bool PointerInput::GetMouseButtonUp(int button) const { return IsButton(button) && wentUp[button]; }

Touch* PointerInput::FindTouch(int fingerId) {
    auto found = std::find_if(touchList.begin(), touchList.end(),
                              [fingerId](const Touch& touch) { return touch.fingerId == fingerId; });
    return found == touchList.end() ? nullptr : &*found;
}

void PointerInput::Publish() {
    // Fingers that ended in the last frame were kept so it could be seen; they go now.
    std::erase_if(touchList, [](const Touch& touch) {
        return touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
    });
    for (Touch& touch : touchList) {
        touch.phase = TouchPhase::Stationary;
        touch.deltaPosition = {};
    }
    wentDown = {};
    wentUp = {};
    mouseDeltaValue = {};

    std::vector<RawEvent> events;
    // Handlers may report new events while these are replayed. The swap sends those to the emptied
    // queue for the next frame and keeps this loop's vector unchanged.
    events.swap(pending);
    for (const RawEvent& event : events) {
        // Relies on the touch kinds standing before the mouse kinds in EventKind; a new touch kind
        // must go before TouchCancel.
        Touch* touch = event.kind <= EventKind::TouchCancel ? FindTouch(event.id) : nullptr;
        switch (event.kind) {
            case EventKind::TouchDown:
                // A finger already listed, such as one lifted and pressed again within this batch,
                // reuses its entry.
                if (!touch) touch = &touchList.emplace_back();
                *touch = {event.id, event.position, {}, TouchPhase::Began};
                RouteDown(event.id, event.position);
                break;
            case EventKind::TouchMove:
            case EventKind::TouchUp:
                if (!touch) break;  // never went down: nothing to move or lift
                // Several moves in one frame add up: x going from 10 to 14 and then 19 gives a
                // delta of 9.
                touch->deltaPosition = touch->deltaPosition + (event.position - touch->position);
                touch->position = event.position;
                if (event.kind == EventKind::TouchUp) {
                    // A finger that goes down and up within one batch is listed as Ended; its
                    // Began phase does not show.
                    touch->phase = TouchPhase::Ended;
                    RouteUp(event.id, event.position);
                } else {
                    // Began outranks Moved, so a new finger that also moved this frame still reads
                    // as new.
                    if (touch->phase != TouchPhase::Began) touch->phase = TouchPhase::Moved;
                    RouteMove(event.id, event.position);
                }
                break;
            case EventKind::TouchCancel:
                if (!touch) break;
                touch->phase = TouchPhase::Canceled;
                RouteUp(event.id, touch->position);
                break;
            case EventKind::MouseMove:
                mouseDeltaValue = mouseDeltaValue + (event.position - mousePositionValue);
                mousePositionValue = event.position;
                // Widgets hear of mouse moves while the left button is held; otherwise just the
                // position and delta change.
                if (held[0]) RouteMove(kMousePointer, event.position);
                break;
            case EventKind::MouseDown:
                held[event.id] = true;
                // A press and release in one batch leave both wentDown and wentUp set while held
                // is false, so a quick click is not lost.
                wentDown[event.id] = true;
                // Uses the position reached by the moves replayed so far, not the one stored in
                // the event. Only the left button reaches the canvases.
                if (event.id == 0) RouteDown(kMousePointer, mousePositionValue);
                break;
            case EventKind::MouseUp:
                held[event.id] = false;
                wentUp[event.id] = true;
                if (event.id == 0) RouteUp(kMousePointer, mousePositionValue);
                break;
        }
    }
}

void PointerInput::RouteDown(int pointerId, Vector2 position) {
    canvasOfPointer.erase(pointerId);
    // Cleared before the search, so a press that no canvas takes leaves nothing selected.
    selection.Reset();
    const std::vector<Canvas*> canvases = CanvasesInDrawOrder(engine);
    for (auto at = canvases.rbegin(); at != canvases.rend(); ++at) {
        GameObject* target = (*at)->PointerDown(pointerId, position);
        // Nothing on this canvas took the press, so the next one below is tried.
        if (!target) continue;
        canvasOfPointer[pointerId] = (*at)->ref().Cast<Canvas>();
        // A widget that handles pointers without being a Selectable takes the press but does not
        // become the selection.
        if (target->GetComponent<Selectable>()) selection = target->ref();
        return;
    }
}

void PointerInput::RouteMove(int pointerId, Vector2 position) {
    const auto found = canvasOfPointer.find(pointerId);
    if (found == canvasOfPointer.end()) return;
    // The canvas may have been destroyed since the press; the move is then dropped.
    if (Canvas* canvas = found->second.Get()) canvas->PointerMove(pointerId, position);
}

void PointerInput::RouteUp(int pointerId, Vector2 position) {
    const auto found = canvasOfPointer.find(pointerId);
    if (found == canvasOfPointer.end()) return;
    // Copied because the erase destroys the entry, which goes before handlers run so that the
    // pointer is already unbound.
    const ObjectRef<Canvas> canvas = found->second;
    canvasOfPointer.erase(found);
    if (Canvas* live = canvas.Get()) live->PointerUp(pointerId, position);
}

}  // namespace sf
