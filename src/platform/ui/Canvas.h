// The root of a widget tree. It turns screen pixels into canvas units (scaled
// to a reference resolution, matching width, height or between) and routes
// pointer input: a press goes to the topmost active widget under it (later
// siblings draw on top) that handles pointers or blocks them, and every later
// event of that pointer goes to the same widget. Several pointers at once are
// kept apart by id, as touches are. While followsDeviceScreen is set (the
// default) it takes the screen size from the Device service, when one is
// registered, as it wakes and at every frame. Canvases draw, and take presses
// from the top down, in the order of CanvasesInDrawOrder.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ObjectRef.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"

namespace sf {

class Canvas : public Component {
public:
    Vector2 referenceResolution() const { return referenceResolutionValue; }
    // 0 matches the width, 1 the height, between blends the two.
    void SetReferenceResolution(Vector2 resolution, float matchWidthOrHeight = 0.5f);
    Vector2 screenSize() const { return screenSizeValue; }
    void SetScreenSize(Vector2 pixels);
    // Canvas units per screen pixel is 1 / scaleFactor.
    float scaleFactor() const;
    Vector2 size() const;
    Vector2 ScreenToCanvas(Vector2 pixels) const;
    // Canvas units a pointer must travel before it drags rather than clicks.
    float dragThreshold = 10;
    bool followsDeviceScreen = true;
    // Canvases of a higher order draw over lower ones (an overlay panel over the HUD).
    std::int32_t sortingOrder = 0;

    // Pointer input, in screen pixels (y up). PointerDown returns the widget that
    // took the press, or null when nothing under it handles pointers.
    GameObject* PointerDown(int pointerId, Vector2 screenPosition);
    void PointerMove(int pointerId, Vector2 screenPosition);
    void PointerUp(int pointerId, Vector2 screenPosition);
    // Press and release on one spot: what a tap does.
    void Tap(Vector2 screenPosition, int pointerId = 0);

    // The topmost widget at a canvas point that takes pointer input, or null.
    GameObject* HitTest(Vector2 canvasPosition) const;

    void Awake() override { FollowDeviceScreen(); }
    void Update() override { FollowDeviceScreen(); }
    void OnDisable() override;

private:
    struct Press {
        ObjectRef<GameObject> target;
        PointerEvent event;
        bool isDragging = false;
    };

    GameObject* HitTestBelow(GameObject& object, Vector2 position) const;
    void FollowDeviceScreen();
    void CancelPresses();

    Vector2 referenceResolutionValue{1280, 720};
    float match = 0.5f;
    Vector2 screenSizeValue{1280, 720};
    std::map<int, Press> presses;
};

class Engine;

// The scene's canvases bottom first: by sortingOrder, then in creation order.
std::vector<Canvas*> CanvasesInDrawOrder(const Engine& engine);

}  // namespace sf
