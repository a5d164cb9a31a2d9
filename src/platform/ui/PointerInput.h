// The touch and mouse input of the game. The device layer (or a test) reports
// raw events on the main thread whenever they come; at the start of each frame
// they are published together: touches() lists every finger with its phase for
// the frame (a finger that ended stays listed for that one frame), the mouse
// buttons tell held, went down and went up, and the same events are routed to
// the canvases (the latest canvas first) so widgets get their pointer events at
// that same point of the frame. The current selection is the widget the last
// press landed on, as the UI's event system keeps it. Positions are screen
// pixels with y up; the mouse uses pointer id -1 towards the canvases.
#pragma once

#include <array>
#include <map>
#include <vector>

#include "base/Math.h"
#include "platform/engine/ObjectRef.h"

namespace sf {

class Canvas;
class Engine;
class GameObject;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;  // since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

class PointerInput {
public:
    // Hooks into the engine's frame start; it must not outlive the engine.
    explicit PointerInput(Engine& engine);
    ~PointerInput();
    PointerInput(const PointerInput&) = delete;
    PointerInput& operator=(const PointerInput&) = delete;

    // Raw events; they show from the start of the next frame.
    void TouchDown(int fingerId, Vector2 position);
    void TouchMove(int fingerId, Vector2 position);
    void TouchUp(int fingerId, Vector2 position);
    void TouchCancel(int fingerId);
    void MouseMove(Vector2 position);
    // Buttons 0 (left), 1 (right) and 2 (middle).
    void MouseButton(int button, bool isDown);

    // The state of this frame.
    const std::vector<Touch>& touches() const { return touchList; }
    std::size_t touchCount() const { return touchList.size(); }
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    Vector2 mousePosition() const { return mousePositionValue; }
    Vector2 mouseDelta() const { return mouseDeltaValue; }
    GameObject* currentSelection() const { return selection.Get(); }

private:
    enum class EventKind { TouchDown, TouchMove, TouchUp, TouchCancel, MouseMove, MouseDown, MouseUp };
    struct RawEvent {
        EventKind kind;
        int id = 0;
        Vector2 position;
    };
    static constexpr int kMousePointer = -1;

    void Queue(EventKind kind, int id, Vector2 position);
    void Publish();
    Touch* FindTouch(int fingerId);
    void RouteDown(int pointerId, Vector2 position);
    void RouteMove(int pointerId, Vector2 position);
    void RouteUp(int pointerId, Vector2 position);

    Engine& engine;
    int hookId = 0;
    std::vector<RawEvent> pending;
    std::vector<Touch> touchList;
    std::array<bool, 3> held{};
    std::array<bool, 3> wentDown{};
    std::array<bool, 3> wentUp{};
    Vector2 mousePositionValue;
    Vector2 mouseDeltaValue;
    ObjectRef<GameObject> selection;
    std::map<int, ObjectRef<Canvas>> canvasOfPointer;
};

}  // namespace sf
