// Turns the window's SDL events into the game's input: mouse and touch become
// the pointer events of PointerInput (so the widgets, the joystick and list
// drags get them), the mouse wheel scrolls the list under the pointer, typed text goes
// to the focused text field, and keyboard and mouse become the commands of the
// PlayerInput service it registers for its life (see KeyboardMouseMapping),
// which a match hands to its first-person player. It also registers the
// PointerLock service and captures the mouse while a scene asks for it. Its
// PointerInput is a service too, so a match can feed the fingers of each frame
// to its touch controls. In mouse-touch mode the left button is finger 0 and
// no keyboard-and-mouse commands are registered: the mouse drives the
// on-screen controls as a phone's finger would.
#pragma once

#include <SDL.h>

#include <map>
#include <memory>

#include "client/KeyboardMouseMapping.h"
#include "base/Math.h"
#include "platform/engine/Services.h"
#include "platform/input/PointerLock.h"
#include "platform/ui/PointerInput.h"

namespace sf {

class Engine;
class ScrollList;
class TextInput;

class InputBridge {
public:
    InputBridge(Engine& engine, bool isMouseTouch = false);

    // Takes every waiting event; false once the window was asked to close.
    bool PollEvents(SDL_Window* window, Vector2 drawableSize);
    // Reports the window's drawable size to the Device service (when one is
    // registered) before the frame's events, so the canvases turn pointer pixels
    // into canvas units with the size the widgets are drawn at, resizes included.
    void FollowWindowSize(Vector2 drawableSize);
    // One event, with positions scaled from window points to drawable pixels.
    void HandleEvent(const SDL_Event& event, Vector2 pixelsPerPoint, Vector2 drawableSize);

    PointerInput& pointer() { return pointerInput; }
    // The window should hold the mouse now: a body is driven or a scene asked for
    // the pointer lock, and Escape has not freed it since.
    bool WantsPointerCaptured() const { return WantsPointer() && !isPointerFreed; }

private:
    Vector2 ToPixels(float x, float y, Vector2 pixelsPerPoint, Vector2 drawableSize) const;
    ScrollList* ScrollListAt(Vector2 screenPixels) const;
    TextInput* FocusedTextInput() const;
    // A body is driven or a scene asked for the pointer lock.
    bool WantsPointer() const;
    void Scroll(ScrollList& list, float canvasUnits);

    Engine& engine;
    PointerInput pointerInput;
    ScopedService<PointerInput> pointerRegistration;
    const bool isMouseTouch;
    bool isMouseFingerDown = false;
    KeyboardMouseMapping playerMapping;
    ScopedService<PlayerInput> registration;
    PointerLock pointerLock;
    ScopedService<PointerLock> lockRegistration;
    std::map<SDL_FingerID, int> fingerIds;
    Vector2 lastMouse;
    bool isTextInputOn = false;
    bool isMouseCaptured = false;
    bool isPointerFreed = false;  // Escape let the pointer go while a body is driven
};

}  // namespace sf
